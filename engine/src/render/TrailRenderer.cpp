/*
 * Records an object's path as timed points, oldest first, and registers with the renderer while
 * enabled.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

// Expired points leave from the front before the distance test, so an object at rest gets a fresh
// point once its last one expires.
void TrailRenderer::record(double now) {
  while (!points_.empty() && now - points_.front().time > double(s_.time)) points_.pop_front();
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
  points_.clear();
}

}  // namespace engine
