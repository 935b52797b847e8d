#pragma once

#include "engine/core/Component.h"

namespace game {

/// Keeps the scoreboard's backing as tall as the rows it shows: laid out for seven, a two-team match
/// would otherwise carry an empty grey slab under its two rows.
class ScoreBoardFit : public engine::Component {
 public:
  static constexpr float kRowPitch = 58.0f;
  static constexpr float kPadding = 16.0f;

  void lateUpdate() override;
};

}  // namespace game
