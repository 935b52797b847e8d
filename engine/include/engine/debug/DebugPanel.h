#pragma once

#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/System.h"

namespace engine {

class Component;
class GameObject;
struct DebugSheet;

/// The debug inspector (Dear ImGui) drawn over the game in a window: the scene tree, the selected
/// object's transform and its components' fields and commands, the time scale. F2 shows and hides it.
/// Create it after the scene's UI, so it draws on top; only with a visible window (it is never part of
/// a headless run). While hidden it costs one key test a frame: no ImGui frame, no event handling.
class DebugPanel : public System {
 public:
  /// Fills a sheet for one component; components it leaves empty are listed by type name only.
  using Describer = std::function<void(Component&, DebugSheet&)>;

  explicit DebugPanel(Engine& engine);
  ~DebugPanel() override;

  void setDescriber(Describer describer) { describer_ = std::move(describer); }
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  GameObject* selected() const { return selected_.get(); }
  void select(GameObject* object);

  /// A platform event for the inspector; true when it took it (the game does not see it). Only called
  /// while visible. The event is the platform backend's own (an SDL_Event).
  bool handleEvent(const void* platformEvent);

  void renderOverlay() override;
  void shutdown() override;

 private:
  struct Impl;
  void drawWindow();
  void drawTree(GameObject& object, int depth);
  void drawSelected(GameObject& object);
  void drawComponent(Component& component, int index);

  std::unique_ptr<Impl> impl_;
  Describer describer_;
  Ref<GameObject> selected_;
  bool visible_ = false;
};

}  // namespace engine
