#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

/// A walk played on one transform: a bob along bob and a lean by lean degrees, at full size when the
/// driving parameter reaches fullAt and in proportion below it.
struct WalkMotion {
  std::string parameter = "Speed";
  float fullAt = 1.0f;
  /// Local offset at the top of each step.
  Vec3 bob{0.0f, 0.1f, 0.0f};
  /// Euler degrees (as eulerDegrees takes them) at full size, on top of the rest pose.
  Vec3 lean{8.0f, 0.0f, 0.0f};
  /// Steps per second at full size; a slower walk steps slower.
  float stepsPerSecond = 3.0f;
  /// Seconds to ease most of the way (63 %) to a new size, so a stop or start does not snap.
  float blendTime = 0.1f;
};

/// An animation controller: named float parameters set by game code, and the motions they drive.
/// Motions play in lateUpdate, after every update has set its parameters, on their targets' local
/// position and rotation around the rest pose they had when the motion was added. Animate a child that
/// holds the visible body, so the motion never fights the code that moves the object itself.
class Animator : public Component {
 public:
  /// 0 for a parameter never set.
  float getFloat(std::string_view name) const;
  void setFloat(std::string_view name, float value);

  void addMotion(Transform& target, WalkMotion motion);
  /// How much of each motion is playing now (0 to 1), in the order they were added.
  float weight(std::size_t motion) const { return motions_.at(motion).weight; }

  void lateUpdate() override;

 private:
  struct Parameter {
    std::string name;
    float value;
  };
  struct Playing {
    Ref<Transform> target;
    WalkMotion motion;
    Vec3 restPosition;
    Quat restRotation;
    float weight = 0.0f;
    float phase = 0.0f;  // in steps
  };

  std::vector<Parameter> parameters_;
  std::vector<Playing> motions_;
};

}  // namespace engine
