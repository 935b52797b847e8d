#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {
class RectTransform;
}

namespace game {

/// Keeps its UI panel on the screen's safe area, clear of notches, rounded corners and system bars. The
/// anchors are set again every frame, so a rotation or a resized window is followed at once; the
/// panel's offsets are the scene's (zero, so its edges lie on the safe area).
class SafeArea : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rectTransform;

  void awake() override;
  void update() override;

 private:
  void ApplySafeArea();
  engine::Rect GetSafeArea() const;
};

}  // namespace game
