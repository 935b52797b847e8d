#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct CameraFollowSettings {
  /// How quickly position and rotation close the gap to the rig, per second: after t seconds the gap
  /// is exp(-sharpness t) of what it was, whatever the frame rate. 0 or less: no easing, the camera
  /// sits on the rig.
  float positionSharpness = 4.0f;
  float rotationSharpness = 4.0f;
};

/// On a camera's object: eases the object toward the active rig transform's world position and
/// rotation each frame, after every lateUpdate. Switching rigs blends from where the camera is.
class CameraFollow : public Component {
 public:
  explicit CameraFollow(CameraFollowSettings settings = {}) : Component(Callbacks::None), s_(settings) {}

  /// The transform to follow; none stops following. snap jumps there at once.
  void setRig(Transform* rig, bool snap = false);
  Transform* rig() const { return rig_.get(); }
  /// Jumps to the rig's pose now.
  void snapToRig();
  CameraFollowSettings& settings() { return s_; }
  /// Added to the eased position from the next step on, itself not eased (a shake, a framing shift):
  /// the easing goes on from where the camera would be without it.
  void setOffset(Vec3 offset) { offset_ = offset; }
  Vec3 offset() const { return offset_; }

  /// One easing step of dt seconds (the renderer calls it after lateUpdate).
  void follow(float dt);

  void onEnable() override;
  void onDisable() override;

 private:
  CameraFollowSettings s_;
  Ref<Transform> rig_;
  Vec3 offset_{0.0f};
  Vec3 applied_{0.0f};
  std::int64_t slot_ = -1;
};

}  // namespace engine
