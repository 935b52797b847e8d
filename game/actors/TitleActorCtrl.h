#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// The title's demo team: walks to random points around the centre, rests, walks on.
class TitleActorCtrl : public engine::Component {
 public:
  TitleActorCtrl() : Component(Callbacks::Frame) {}

  engine::Vec3 targetPos{0.0f};
  float moveSpeed = 3.0f;
  float circleSize = 5.0f;
  float stopTime = 1.0f;

  void start() override;
  void updateTarget();
  void approachTarget();
  bool IsSearching() const { return searchTimer > 0; }
  bool approaching() const { return IsApproaching; }

 private:
  float searchTimer = 0.0f;
  bool IsApproaching = false;
};

}  // namespace game
