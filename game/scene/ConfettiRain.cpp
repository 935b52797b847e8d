#include "game/scene/ConfettiRain.h"

#include <cmath>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
const engine::Vec2 kPieceSize{26, 44};
// Pieces enter this far above the top and leave this far below the bottom, out of sight.
constexpr float kMargin = 60.0f;
}  // namespace

int ConfettiRain::falling() const {
  int n = 0;
  for (const Piece& p : pieces_)
    if (p.position.y > bottom_) ++n;
  return n;
}

void ConfettiRain::onEnable() {
  if (pieces_.empty()) makePieces();
  time_ = 0.0f;
  std::minstd_rand random(seed);
  auto uniform = [&random](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  engine::Vec2 size = engine::RectTransform::of(gameObject()).size();
  float drop = size.y + 2 * kMargin;
  bottom_ = -size.y * 0.5f - kMargin;
  for (Piece& p : pieces_) {
    // Spread over the width and over the first two fifths of the shower, so it thins out as it ends.
    p.delay = uniform(0.0f, showerSeconds * 0.4f);
    p.speed = drop / (showerSeconds * uniform(0.45f, 0.6f));
    p.position = {uniform(-0.5f, 0.5f) * size.x, size.y * 0.5f + kMargin};
    p.sway = uniform(10.0f, 40.0f);
    p.phase = uniform(0.0f, 6.2831853f);
    p.spin = uniform(-220.0f, 220.0f);
    p.flip = uniform(0.6f, 1.6f);
    place(p);
  }
}

void ConfettiRain::update() {
  float dt = engine().time().deltaTime();
  time_ += dt;
  for (Piece& p : pieces_) {
    if (time_ > p.delay) p.position.y -= p.speed * dt;
    place(p);
  }
}

void ConfettiRain::makePieces() {
  for (int i = 0; i < pieceCount; ++i) {
    auto& obj = engine().createObject("Confetto", &transform());
    obj.setLayer(gameObject().layer());
    auto& rect = engine::RectTransform::of(obj);
    rect.sizeDelta = kPieceSize;
    auto& img = obj.addComponent<engine::Image>();
    img.color =
        colors.empty() ? engine::Color{1, 1, 1, 1} : colors[static_cast<std::size_t>(i) % colors.size()];
    img.raycastTarget = false;
    pieces_.push_back({.rect = engine::Ref<engine::RectTransform>(rect)});
  }
}

void ConfettiRain::place(Piece& p) {
  if (!p.rect) return;
  float t = time_ - p.delay;
  float swing = p.sway * std::sin(p.phase + t * 3.0f);
  p.rect->setAnchoredPosition({p.position.x + swing, p.position.y});
  engine::Transform& tr = p.rect->transform();
  tr.setLocalRotation(engine::eulerDegrees({0, 0, p.phase * 57.3f + p.spin * t}));
  // Turning about its long axis: the piece narrows to an edge and widens again.
  tr.setLocalScale({std::cos(p.phase + t * p.flip * 6.2831853f), 1.0f, 1.0f});
}

}  // namespace game
