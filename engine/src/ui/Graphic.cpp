/*
 * Turns UI elements into coloured, textured triangles. buildMesh has the element fill a list
 * through populateMesh, then hands that same list to each enabled MeshEffect in turn, so an effect
 * works on what the ones before it left. The quad helpers append six vertices per rectangle and
 * carry the shape settings in spare vertex channels.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Clamped first, since a value outside 0 to 1 would not fit the byte; 0.5 gives 127.5 and rounds
// to 128.
std::uint8_t vertexByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::array<std::uint8_t, 4> toBytes(Color c) {
  return {vertexByte(c.r), vertexByte(c.g), vertexByte(c.b), vertexByte(c.a)};
}
}  // namespace

RectTransform& Graphic::rectTransform() const {
  return RectTransform::of(gameObject());
}

// Called for its side effect: RectTransform::of adds the component when the object has none.
void Graphic::awake() {
  rectTransform();
}

std::vector<UIVertex> Graphic::buildMesh() {
  std::vector<UIVertex> triangles;
  populateMesh(triangles);
  for (MeshEffect* effect : gameObject().getComponents<MeshEffect>())
    if (effect->isActiveAndEnabled()) effect->modifyMesh(triangles);
  return triangles;
}

void Graphic::addQuad(std::vector<UIVertex>& out, Rect quad, Vec2 uvMin, Vec2 uvMax, Color color,
                      Shape shape) {
  Vec2 lo(quad.x, quad.y);
  Vec2 size(quad.width, quad.height);
  Vec2 half = 0.5f * size;
  Vec2 centre = lo + half;
  float grow = 0.5f * std::max(shape.softness, 0.0f);
  float radius = std::clamp(shape.cornerRadius, 0.0f, std::min(half.x, half.y));
  const Vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  UIVertex v[4];
  for (int i = 0; i < 4; ++i) {
    // The quad grows by half the softness on every side. A 100 by 40 rectangle with softness 2 has
    // its first corner at (-51, -21) from the centre, where t is (-0.01, -0.025): uv0 runs
    // slightly past uvMin, so the picture keeps its scale.
    Vec2 offset = corners[i] * (half + grow);
    Vec2 p = centre + offset;
    Vec2 t = size.x != 0.0f && size.y != 0.0f ? (p - lo) / size : Vec2(0.0f);
    v[i].position = Vec3(p, 0.0f);
    v[i].color = toBytes(color);
    v[i].uv0 = uvMin + t * (uvMax - uvMin);
    v[i].uv1 = offset;
    v[i].uv2 = half;
    v[i].tangent = Vec4(radius, shape.borderWidth, shape.softness, shape.mode);
  }
  for (int i : {0, 1, 2, 2, 3, 0}) out.push_back(v[i]);
}

void Graphic::addPlainQuad(std::vector<UIVertex>& out, Rect quad, Vec2 uvMin, Vec2 uvMax, Color color,
                           float mode) {
  Vec2 lo(quad.x, quad.y), hi(quad.x + quad.width, quad.y + quad.height);
  const Vec2 pos[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  const Vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
  UIVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = Vec3(pos[i], 0.0f);
    v[i].color = toBytes(color);
    v[i].uv0 = uv[i];
    v[i].tangent = Vec4(0.0f, 0.0f, 0.0f, mode);
  }
  for (int i : {0, 1, 2, 2, 3, 0}) out.push_back(v[i]);
}

}  // namespace engine
