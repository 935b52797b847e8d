#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

/// A "+N" coin popup pinned over the arena point where the player's team destroyed cubes: it follows
/// that point across the screen as the camera moves, rises a little and fades before it is destroyed.
class CoinPopupCtrl : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  /// A coin image kept just left of the label, however wide the number is.
  engine::Ref<engine::Transform> icon;
  /// Canvas units the popup rises over its rise time.
  float rise = 110.0f;
  float riseTime = 0.6f;
  /// Seconds of fading at the end of its life.
  float fadeTime = 0.3f;
  float lifetime = 1.1f;

  /// Shows "+coins" over the world point; the popup destroys itself after its lifetime.
  void show(engine::Vec3 worldPoint, int coins);
  /// Counts more coins into this popup: cubes destroyed at the same spot a moment later.
  void add(int coins);
  /// Whether coins earned at this world point now belong in this popup rather than in a new one that
  /// would cover it.
  bool takes(engine::Vec3 worldPoint) const;
  int coins() const { return coins_; }
  float age() const { return age_; }

  void lateUpdate() override;

 private:
  void place();

  void setLabel();

  engine::Vec3 worldPoint_{0.0f};
  int coins_ = 0;
  float age_ = 0.0f;
  float labelAlpha_ = 1.0f;
};

}  // namespace game
