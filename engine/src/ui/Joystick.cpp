/*
 * Turns a pointer or key state into a direction of length at most 1. press puts the ring where the
 * pointer went down and shows it, drag measures from that origin, and release zeroes the input and
 * hides the ring. setKeys writes the same input_ without moving the knob, so the latest call wins.
 * horizontal and vertical read input_, snapped to whole steps if asked.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiStructure.h"

namespace engine {

Joystick::Joystick() : Component(Callbacks::None) {
  UiStructure::changed();
}

Joystick::~Joystick() {
  UiStructure::changed();
}

namespace {
constexpr float kRingSize = 320.0f;
constexpr float kKnobSize = 140.0f;

// Unsigned, 0 for up to 180 for down, so left and right give the same angle. The clamp keeps a
// rounding error from taking acos out of its domain.
float angleFromUp(Vec2 v) {
  float len = glm::length(v);
  if (len == 0.0f) return 0.0f;
  return glm::degrees(std::acos(std::clamp(v.y / len, -1.0f, 1.0f)));
}

Image& disc(GameObject& object, float size, Color color, float border) {
  auto& rt = object.addComponent<RectTransform>();
  rt.sizeDelta = Vec2(size);
  auto& image = object.addComponent<Image>();
  image.color = color;
  image.cornerRadius = 0.5f * size;
  image.borderWidth = border;
  image.raycastTarget = false;
  return image;
}
}  // namespace

void Joystick::awake() {
  RectTransform::of(gameObject());
  if (!background || !knob) makeVisuals();
  background->gameObject().setActive(false);
}

// Fill and knob are children of the ring, so moving or hiding the ring takes them along.
void Joystick::makeVisuals() {
  Engine& e = engine();
  GameObject& ring = e.createObject("Background", &transform());
  disc(ring, kRingSize, {1.0f, 1.0f, 1.0f, 0.55f}, 12.0f);
  GameObject& fill = e.createObject("Fill", &ring.transform());
  disc(fill, kRingSize - 24.0f, {0.1f, 0.12f, 0.2f, 0.18f}, 0.0f);
  GameObject& knobObject = e.createObject("Handle", &ring.transform());
  disc(knobObject, kKnobSize, {1.0f, 1.0f, 1.0f, 0.9f}, 0.0f);
  background = ring.getComponent<RectTransform>();
  knob = knobObject.getComponent<RectTransform>();
}

// Without this, a stick disabled while held would keep its last input.
void Joystick::onDisable() {
  release();
}

float Joystick::radius() const {
  return background ? 0.5f * background->rect().width : 0.5f * kRingSize;
}

void Joystick::press(int pointer, Vec2 pixel) {
  pointer_ = pointer;
  origin_ = RectTransform::of(gameObject()).screenToLocal(pixel);
  input_ = Vec2(0.0f);
  if (background) {
    Transform& t = background->transform();
    t.setLocalPosition({origin_, t.localPosition().z});
    background->gameObject().setActive(true);
  }
  if (knob) knob->transform().setLocalPosition(Vec3(0.0f));
}

void Joystick::drag(Vec2 pixel) {
  Vec2 offset = RectTransform::of(gameObject()).screenToLocal(pixel) - origin_;
  // With a radius of 160 and handleRange 1, an offset of (240, 0) gives v = (1.5, 0), cut to
  // length 1, and the knob stops at 160. Inside the dead zone the knob still moves while the input
  // stays zero.
  float range = radius() * handleRange;
  Vec2 v = applyAxes(range > 0.0f ? offset / range : Vec2(0.0f));
  float len = glm::length(v);
  if (len > 1.0f) v /= len;
  if (knob) knob->transform().setLocalPosition(Vec3(v * range, 0.0f));
  input_ = glm::length(v) > deadZone ? v : Vec2(0.0f);
}

void Joystick::release() {
  pointer_ = -1;
  input_ = Vec2(0.0f);
  if (knob) knob->transform().setLocalPosition(Vec3(0.0f));
  if (background && background->gameObject().activeSelf()) background->gameObject().setActive(false);
}

void Joystick::setKeys(Vec2 keys) {
  Vec2 v = applyAxes(keys);
  float len = glm::length(v);
  if (len > 1.0f) v /= len;
  input_ = glm::length(v) > deadZone ? v : Vec2(0.0f);
}

Vec2 Joystick::applyAxes(Vec2 v) const {
  if (axisOptions == AxisOptions::Horizontal) v.y = 0.0f;
  if (axisOptions == AxisOptions::Vertical) v.x = 0.0f;
  return v;
}

float Joystick::snap(float value, AxisOptions axis) const {
  if (value == 0.0f) return 0.0f;
  float sign = value > 0.0f ? 1.0f : -1.0f;
  if (axisOptions != AxisOptions::Both) return sign;
  // Eight sectors of 45 degrees: an axis reads 0 in the two sectors around the other axis.
  float angle = angleFromUp(input_);
  // Input (0.3, 0.9) lies about 18 degrees from up, so horizontal reads 0 and vertical 1; at 45
  // degrees both read 1.
  if (axis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
  return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
}

float Joystick::horizontal() const {
  return snapX ? snap(input_.x, AxisOptions::Horizontal) : input_.x;
}

float Joystick::vertical() const {
  return snapY ? snap(input_.y, AxisOptions::Vertical) : input_.y;
}

}  // namespace engine
