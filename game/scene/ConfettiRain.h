#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace game {

/// A shower of confetti drawn as UI pieces over its own rectangle, so that it can fall in front of a
/// dimmed screen: the 3D scene, and the confetti in it, always lies below the UI. Each enabling starts
/// a fresh shower. Its pieces take their own seeded draws, never the engine's generator, so a shower
/// changes nothing in a seeded run.
class ConfettiRain : public engine::Component {
 public:
  std::vector<engine::Color> colors;
  int pieceCount = 90;
  /// Seconds from the first piece entering at the top to the last one leaving at the bottom.
  float showerSeconds = 5.0f;
  std::uint32_t seed = 7;

  /// Pieces still on their way down.
  int falling() const;

  void onEnable() override;
  void update() override;

 private:
  struct Piece {
    engine::Ref<engine::RectTransform> rect;
    engine::Vec2 position{0.0f};  // canvas units from the rectangle's centre
    float speed = 0.0f;           // canvas units a second, downwards
    float sway = 0.0f;            // the sideways swing's reach
    float phase = 0.0f;
    float delay = 0.0f;
    float spin = 0.0f;  // degrees a second
    float flip = 0.0f;  // turns a second about its long axis
  };
  void makePieces();
  void place(Piece& p);

  std::vector<Piece> pieces_;
  float time_ = 0.0f;
  float bottom_ = 0.0f;  // where a piece is out of sight below
};

}  // namespace game
