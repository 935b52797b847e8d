/*
 * Ages a trail's points out from the front by advancing first_, then appends the current position,
 * while enabling and disabling join and leave the renderer's list.
 */
#include "engine/render/TrailRenderer.h"

#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

void TrailRenderer::clear() {
  points_.clear();
  first_ = 0;
}

void TrailRenderer::record(double now) {
  while (first_ < points_.size() && now - points_[first_].time > double(s_.time)) ++first_;
  // Expired points are erased only once they fill half the list, so shifting stays cheap: of 10,
  // four wait, five go.
  if (first_ == points_.size()) {
    clear();
  } else if (first_ * 2 >= points_.size()) {
    points_.erase(points_.begin(), points_.begin() + std::ptrdiff_t(first_));
    first_ = 0;
  }
  Vec3 p = transform().position();
  if (points_.empty() || glm::distance(points_.back().position, p) >= s_.minVertexDistance)
    points_.push_back({p, now});
}

void TrailRenderer::onEnable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::add(r, *this, &TrailRenderer::slot_);
}

void TrailRenderer::onDisable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::remove(r, *this, &TrailRenderer::slot_);
  // Re-enabling starts with no old points.
  clear();
}

}  // namespace engine
