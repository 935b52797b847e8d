#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/System.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace engine {

class Prefs;
class TransformHistory;

namespace detail {
/// A process-wide small number per system type, handed out on the type's first lookup.
std::size_t nextSystemSlot();
template <class T>
std::size_t systemSlot() {
  static const std::size_t slot = nextSystemSlot();
  return slot;
}
}  // namespace detail

/// Where the last frame's time went, in milliseconds of wall-clock time, and what it made and removed.
/// Filled only while Engine::setPhaseTiming is on.
struct FramePhases {
  double input = 0, physics = 0, starts = 0, update = 0, streams = 0, routines = 0, tweens = 0,
         lateUpdate = 0, destruction = 0, render = 0;
  /// Objects created (instantiated trees count each of their objects) and removed in the frame.
  std::uint64_t created = 0, removed = 0;
};

struct EngineSettings {
  /// None: seeded from entropy.
  std::optional<std::uint64_t> seed;
  /// Key-value store, log and service records. Empty: the user's XDG data directory.
  std::filesystem::path dataDir;
  bool headless = true;
  /// The key-value store keeps its values in memory only (the data directory is another process's).
  bool prefsInMemory = false;
};

/// The world: the scene's objects, the frame loop, time, randomness and the engine's systems.
///
/// One frame, in order: input and UI events, the main-thread queue (outside services' events, such as
/// the advertising layer's handlers), physics steps due, start for newly active components, update,
/// per-frame streams and timers, routines and delayed calls, tweens, lateUpdate, deferred destruction,
/// culling and render. While suspended (a full-screen advert covers the game) a frame runs only input,
/// the queue and drawing, and no scaled time passes.
class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Runs one frame of unscaledDelta seconds.
  void frame(float unscaledDelta);

  Time& time() { return time_; }
  Random& random() { return random_; }
  const EngineSettings& settings() const { return settings_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  /// Opened on first use from dataDir/prefs.sqlite3.
  Prefs& prefs();
  /// $XDG_DATA_HOME/cubeswarm, else ~/.local/share/cubeswarm.
  static std::filesystem::path defaultDataDir();

  /// The system of type T, created on first use (T is constructed with this engine).
  template <class T>
  T& system() {
    if (T* found = findSystem<T>()) return *found;
    return makeSystem<T>();
  }
  template <class T>
  T* findSystem() {
    std::size_t slot = detail::systemSlot<T>();
    return slot < systemBySlot_.size() ? static_cast<T*>(systemBySlot_[slot]) : nullptr;
  }

  /// A new active object; a root when parent is none. The returned reference lives until the object
  /// is removed.
  GameObject& createObject(std::string_view name, Transform* parent = nullptr);
  /// A fresh copy of the template at a world position and rotation, under parent (none: a root).
  GameObject& instantiate(const Template& tmpl, Vec3 position = Vec3(0.0f), Quat rotation = kIdentityRotation,
                          Transform* parent = nullptr);
  template <class T>
  T* instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    return instantiate(tmpl, position, rotation, parent).getComponent<T>();
  }
  /// The same, placed in parent's space: a copy placed so goes through no inverse of its parent.
  GameObject& instantiateLocal(const Template& tmpl, Vec3 localPosition, Quat localRotation,
                               Transform* parent);
  template <class T>
  T* instantiateLocal(const Template& tmpl, Vec3 localPosition, Quat localRotation, Transform* parent) {
    return instantiateLocal(tmpl, localPosition, localRotation, parent).getComponent<T>();
  }

  /// Removed with its subtree at the end of the frame (or once delaySeconds of frame time have passed).
  void destroy(GameObject& object, float delaySeconds = 0.0f);
  void destroy(Component& component);
  /// Removed at once. Never call it on an object whose callbacks are running, nor from onDisable or
  /// onDestroy on one that goes at the same end of frame (it has been told already).
  void destroyImmediate(GameObject& object);
  void destroyImmediate(Component& component);

  /// Root objects, in creation order.
  std::vector<GameObject*> roots() const;
  /// First object with that name anywhere in the scene (slow; tools and tests).
  GameObject* findObject(std::string_view name) const;

  /// Builders of scenes by name.
  using SceneBuilder = std::function<void(Engine&)>;
  static void registerScene(const std::string& name, SceneBuilder builder);
  /// Removes every root not kept across loads, then builds the named scene. False for an unknown name.
  bool loadScene(const std::string& name);
  /// loadScene at the end of this frame, after deferred destruction: safe from any callback.
  void loadSceneAtEndOfFrame(const std::string& name) { pendingScene_ = name; }

  /// While a batch is open, awake/onEnable are held back and run in order when the outermost batch
  /// closes, so a component sees the whole tree it was built with.
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  /// Tells every component of the scene about a pause or resume of the app.
  void applicationPause(bool paused);
  /// Holds the game still beneath something that covers it (see the frame order above).
  void setSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }

  /// Where other threads hand work to the main thread; drained once a frame after input.
  MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }

  /// Number of live components that receive frame callbacks.
  std::size_t frameComponentCount() const;

  /// Where the transforms stood at the renderer's last frame that was not drawn (engine internals).
  TransformHistory& transformHistory() { return *transformHistory_; }

  /// Times each phase of the coming frames (a few clock reads a frame) for lastFramePhases().
  void setPhaseTiming(bool on) { phaseTiming_ = on; }
  const FramePhases& lastFramePhases() const { return phases_; }

 private:
  friend class Component;
  friend class GameObject;
  friend class Transform;

  void refresh(Component& component);
  // Apart from system(), so that the lookup every component makes on enabling stays small enough
  // to inline.
  template <class T>
  [[gnu::noinline]] T& makeSystem() {
    std::size_t slot = detail::systemSlot<T>();
    auto made = std::make_unique<T>(*this);
    T& system = *made;
    systems_.push_back(std::move(made));
    if (slot >= systemBySlot_.size()) systemBySlot_.resize(slot + 1, nullptr);
    systemBySlot_[slot] = &system;
    return system;
  }
  void applyRefresh(Component& component);
  void queueGrowing(Component& component);
  void awaitStart(Component& component);
  void registerFrameComponent(Component& component);
  void unregisterFrameComponent(Component& component);
  void forgetBatched(Component& component);
  void runStarts();
  void draw();
  void runUpdates(bool late);
  void processDestruction();
  void destroyTree(GameObject& object);
  void destroyTrees(const std::vector<Ref<GameObject>>& queued);
  std::vector<std::size_t> tellQueued(const std::vector<Ref<GameObject>>& queued);
  /// Tells object and its subtree that they go; what skip names below it (told already) is left out.
  void notifyDestroy(GameObject& object, const std::function<bool(const GameObject&)>& skip = {});
  void removeComponent(Component& component, bool immediate);

  EngineSettings settings_;
  std::filesystem::path dataDir_;
  Time time_;
  Random random_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<TransformHistory> transformHistory_;
  std::unique_ptr<GameObject> root_;
  // Before the systems: their worker threads post into it until they are torn down.
  MainThreadQueue mainThreadQueue_;
  bool suspended_ = false;

  std::vector<std::unique_ptr<System>> systems_;
  // Indexed by detail::systemSlot: components look their systems up on every enable, and a
  // type_index map compared type names there.
  std::vector<System*> systemBySlot_;

  std::vector<Component*> frameComponents_;
  std::size_t liveFrameComponents_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  int batchDepth_ = 0;
  // Plain pointers: a component removed while queued takes itself out (forgetBatched), so the
  // thousands of refreshes of a match start make no liveness handles.
  std::vector<Component*> batchQueue_;
  std::size_t batchTaken_ = 0;  // entries before it belong to a drain under way
  int batchDrains_ = 0;

  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  struct Delayed {
    Ref<GameObject> object;
    float remaining;
  };
  std::vector<Delayed> delayedDestroy_;
  std::string pendingScene_;
  bool phaseTiming_ = false;
  FramePhases phases_;
  std::uint64_t createdObjects_ = 0, removedObjects_ = 0;
};

}  // namespace engine
