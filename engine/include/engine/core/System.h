#pragma once

namespace engine {

class Engine;

/// An engine service with hooks in the frame: each phase runs for every system in creation order.
class System {
 public:
  explicit System(Engine& engine) : engine_(engine) {}
  virtual ~System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  /// Input and UI events.
  virtual void input() {}
  /// Fixed physics steps due for this frame's scaled delta.
  virtual void physics(float /*scaledDelta*/) {}
  /// Per-frame streams and interval timers, after the updates.
  virtual void afterUpdate() {}
  /// Routines and delayed calls.
  virtual void routines() {}
  virtual void tweens() {}
  /// After the components' lateUpdate (camera follow).
  virtual void afterLateUpdate() {}
  /// Culling and drawing of the 3D scene, after deferred destruction.
  virtual void render() {}
  /// Drawing on top of the scene (UI), while the frame's GPU context is still current.
  virtual void renderOverlay() {}
  /// End of the frame: read back pixels, swap buffers.
  virtual void present() {}
  /// loadScene removed the old scene's objects and is about to build the next one.
  virtual void sceneUnloaded() {}
  /// The engine is about to tear the scene down.
  virtual void shutdown() {}

 protected:
  Engine& engine_;
};

}  // namespace engine
