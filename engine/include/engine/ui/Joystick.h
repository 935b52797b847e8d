#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class RectTransform;

/// A floating on-screen stick. A finger that goes down inside this object's rectangle places the stick
/// there (a background ring with a knob) and drags the knob; the values are the knob's offset divided by
/// the ring's radius times handleRange, held within the unit circle. Released, the values return to 0
/// and the stick hides. With no finger on it, the arrow keys and WASD give the same values.
class Joystick : public Component {
 public:
  enum class AxisOptions { Both, Horizontal, Vertical };

  Joystick();
  ~Joystick() override;

  float handleRange = 1.0f;
  /// Input of this length or less reads as 0.
  float deadZone = 0.0f;
  AxisOptions axisOptions = AxisOptions::Both;
  /// Snapping turns an axis into -1, 0 or 1 (with both axes: eight directions).
  bool snapX = false;
  bool snapY = false;
  bool keyboard = true;

  /// The ring and the knob; made as children at first activation when not set.
  Ref<RectTransform> background;
  Ref<RectTransform> knob;

  float horizontal() const;
  float vertical() const;
  Vec2 direction() const { return {horizontal(), vertical()}; }
  /// A finger (or the mouse) is on the stick.
  bool held() const { return pointer_ >= 0; }

  void awake() override;
  void onDisable() override;

 private:
  friend class UISystem;
  void press(int pointer, Vec2 pixel);
  void drag(Vec2 pixel);
  void release();
  void setKeys(Vec2 keys);
  Vec2 applyAxes(Vec2 v) const;
  float snap(float value, AxisOptions axis) const;
  void makeVisuals();
  float radius() const;

  Vec2 input_{0.0f};
  Vec2 origin_{0.0f};  // ring centre, in this rectangle's local units
  int pointer_ = -1;
};

}  // namespace engine
