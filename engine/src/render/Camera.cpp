/*
 * Derives a perspective camera's matrices from its Transform and settings, and converts points
 * between world, viewport and screen. Viewport x and y run from 0 to 1 across the view from the
 * lower left, while z stays the distance along the camera's forward axis in world units. Enabling
 * and disabling add the camera to the Renderer and take it out.
 */
#include "engine/render/Camera.h"

#include <atomic>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> nextSerial{1};
}  // namespace

Camera::Camera(CameraSettings settings) : Component(Callbacks::None), s_(settings), serial_(nextSerial++) {}

Camera* Camera::main(Engine& engine) {
  Renderer* r = engine.findSystem<Renderer>();
  return r ? r->mainCamera() : nullptr;
}

float Camera::aspect() const {
  const Screen& s = engine().system<Screen>();
  // A screen of no height gets a square aspect instead of a division by zero.
  return s.height() > 0 ? float(s.width()) / float(s.height()) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // This is the inverse of the camera's placement: the move is undone first, then the rotation,
  // whose conjugate is its inverse for a unit quaternion. Scale is not used.
  return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Mat4(1.0f), -t.position());
}

Mat4 Camera::projectionMatrix() const {
  // Left-handed, with depth from -1 to 1, the clip range Frustum expects.
  return glm::perspectiveLH_NO(glm::radians(s_.fieldOfView), aspect(), s_.nearClipPlane, s_.farClipPlane);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 v = Vec3(viewMatrix() * Vec4(world, 1.0f));
  float tanHalf = std::tan(glm::radians(s_.fieldOfView) * 0.5f);
  // A point in the camera's plane has no projection; keep it finite, far off to its side.
  float z = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  float nx = v.x / (z * tanHalf * aspect());
  float ny = v.y / (z * tanHalf);
  // The true depth is returned, not the adjusted one, so a negative z tells callers that the point
  // is behind the camera.
  return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 p = worldToViewportPoint(world);
  const Screen& s = engine().system<Screen>();
  return {p.x * float(s.width()), p.y * float(s.height()), p.z};
}

// Undoes worldToViewportPoint. With a 90 degree field of view and aspect 1, camera-space (1, 0, 2)
// maps to x = 0.75, and back to (0.75 * 2 - 1) * 2 = 1.
Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  float tanHalf = std::tan(glm::radians(s_.fieldOfView) * 0.5f);
  float z = viewport.z;
  Vec3 local((viewport.x * 2.0f - 1.0f) * z * tanHalf * aspect(), (viewport.y * 2.0f - 1.0f) * z * tanHalf,
             z);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

void Camera::onEnable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::add(r, *this, &Camera::slot_);
}

void Camera::onDisable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::remove(r, *this, &Camera::slot_);
}

}  // namespace engine
