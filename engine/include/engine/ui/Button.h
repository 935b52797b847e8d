#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/timing/Observable.h"

namespace engine {

class Graphic;

/// A press target: clicks when one pointer is pressed and released on it (or on a graphic below it in
/// the hierarchy) without a scroll drag in between. Its object, or a child, needs a raycast graphic.
/// While pressed or not interactable it tints its target graphic.
class Button : public Component {
 public:
  Button();
  ~Button() override;

  bool interactable = true;
  /// Tinted to show the state; none: the first graphic on this object.
  Ref<Graphic> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  /// Clicks while interactable, delivered in the input phase. The stream lives as long as the button.
  Observable<Unit> onClick() const { return clicks_.asObservable(); }
  bool pressed() const { return presses_ > 0; }

  /// What a click does: pushes one event if interactable (the UI system calls it; tools and bots may too).
  void click();

 private:
  friend class UISystem;
  void refreshTint();

  Subject<Unit> clicks_;
  int presses_ = 0;
};

}  // namespace engine
