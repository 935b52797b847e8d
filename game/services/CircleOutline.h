#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/MeshEffect.h"

namespace game {

/// An outline for UI text and images: m_nEffectNumber shifted copies of the graphic in m_EffectColor,
/// on a circle of radius m_EffectDistance behind it, so a light label reads over a light floor.
class CircleOutline : public engine::MeshEffect {
 public:
  /// The UI copies every vertex of every graphic into its batch each frame, and the mesh grows to
  /// (m_nEffectNumber + 1) copies of itself: 64 keep a label of 150 glyphs under 60 000 vertices.
  static constexpr int kMaxEffectNumber = 64;

  engine::Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
  float m_EffectDistance = 1.0f;
  int m_nEffectNumber = 20;
  bool m_UseGraphicAlpha = true;

  void modifyMesh(std::vector<engine::UIVertex>& triangles) override { ModifyMesh(triangles); }
  void ModifyMesh(std::vector<engine::UIVertex>& mesh);

 private:
  void ModifyVertices(std::vector<engine::UIVertex>& list);
  void ApplyShadow(std::vector<engine::UIVertex>& list, std::size_t start, std::size_t end, float x, float y);
};

}  // namespace game
