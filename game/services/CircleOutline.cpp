/*
 * Grows a graphic's vertex list by one recoloured copy per effect step, each shifted to another
 * point of a circle. The untouched graphic ends up last in the list, after all its copies.
 */
#include "game/services/CircleOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

namespace {
// Each channel clamped, scaled to 255 and cut down (0.5 gives 127, not 128).
std::array<std::uint8_t, 4> toBytes(engine::Color c) {
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}
}  // namespace

void CircleOutline::ModifyMesh(std::vector<engine::UIVertex>& mesh) {
  if (!isActiveAndEnabled()) return;
  std::vector<engine::UIVertex> list(mesh.begin(), mesh.end());
  ModifyVertices(list);
  mesh = std::move(list);
}

void CircleOutline::ModifyVertices(std::vector<engine::UIVertex>& list) {
  if (m_nEffectNumber > kMaxEffectNumber) {
    // The clamped value is stored back, so the message is not repeated for every rebuild of the
    // mesh.
    engine::Log::info("CircleOutline on " + gameObject().name() + ": m_nEffectNumber " +
                      std::to_string(m_nEffectNumber) + " clamped to " + std::to_string(kMaxEffectNumber));
    m_nEffectNumber = kMaxEffectNumber;
  }
  if (m_nEffectNumber > 0) list.reserve(list.size() * static_cast<std::size_t>(m_nEffectNumber + 1));
  std::size_t start = 0, end = list.size();
  for (int i = 0; i < m_nEffectNumber; ++i) {
    float angle = static_cast<float>(i) * 6.2831855f / static_cast<float>(m_nEffectNumber);
    ApplyShadow(list, start, end, m_EffectDistance * std::cos(angle), m_EffectDistance * std::sin(angle));
    // The range moves on to the vertices just appended, which are still unshifted. With 6 vertices
    // and 16 steps the list ends at 102, the last 6 being the original.
    start = end;
    end = list.size();
  }
}

void CircleOutline::ApplyShadow(std::vector<engine::UIVertex>& list, std::size_t start, std::size_t end,
                                float x, float y) {
  for (std::size_t k = start; k < end; ++k) {
    engine::UIVertex v = list[k];
    list.push_back(v);
    auto c = toBytes(m_EffectColor);
    // The outline fades with its graphic: effect alpha 127 on a vertex of alpha 128 gives 63.
    if (m_UseGraphicAlpha)
      c[3] = static_cast<std::uint8_t>(static_cast<float>(list[k].color[3] * c[3]) / 255.0f);
    v.position.x += x;
    v.position.y += y;
    v.color = c;
    list[k] = v;
  }
}

}  // namespace game
