#pragma once

#include "engine/core/Component.h"

namespace game {

/// On screens taller than 16:9 the title's camera rig rises, which shows the team on the floor lower
/// down, where START and SKINS would cover it: the buttons' group moves down with it, once, as the rig
/// does.
class TitleButtonsFit : public engine::Component {
 public:
  static constexpr float kTallDrop = 150.0f;

  TitleButtonsFit() : Component(Callbacks::StartOnly) {}

  void start() override;
};

}  // namespace game
