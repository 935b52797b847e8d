#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/timing/Ease.h"
#include "engine/timing/Sequence.h"
#include "engine/timing/TweenHandle.h"

namespace engine {

class Engine;
class Object;
class ScrollRect;
class Transform;

/// Builds tweens, DOTween-like: each starts when built and runs in the tweens phase on scaled frame time;
/// its start value is read at its first run. A tween whose target is removed stops without calling
/// anything. Targets are watched through Ref, so they may go at any time.
class Tween {
 public:
  static TweenHandle localMoveX(Transform& target, float to, float duration);
  static TweenHandle localMoveY(Transform& target, float to, float duration);
  static TweenHandle localMoveZ(Transform& target, float to, float duration);
  static TweenHandle localMove(Transform& target, Vec3 to, float duration);
  static TweenHandle move(Transform& target, Vec3 toWorld, float duration);
  static TweenHandle scaleX(Transform& target, float to, float duration);
  static TweenHandle scaleY(Transform& target, float to, float duration);
  static TweenHandle scaleZ(Transform& target, float to, float duration);
  static TweenHandle scale(Transform& target, Vec3 to, float duration);
  /// The same scale on every axis.
  static TweenHandle scale(Transform& target, float to, float duration);
  /// Shakes the local position around its start and back to it: punch is the first swing, vibrato the
  /// swings per second, elasticity (0..1) how far each swing goes back past the start.
  static TweenHandle punchPosition(Transform& target, Vec3 punch, float duration, int vibrato = 10,
                                   float elasticity = 1.0f);
  /// The same swings for any value: setter gets the offset from the value at rest (punch at the first
  /// swing, exactly 0 at the end). target (a component or object) is what the tween dies with.
  static TweenHandle punch(Object& target, float punch, float duration, int vibrato, float elasticity,
                           std::function<void(float)> setter);
  /// A scroll view's horizontal normalised position (0 start, 1 end of the strip), without snapping.
  static TweenHandle horizontalNormalizedPos(ScrollRect& target, float to, float duration);
  /// setter gets each value; target (a component or object) is what the tween belongs to and dies with.
  static TweenHandle intTo(Object& target, int from, int to, float duration, std::function<void(int)> setter);
  static TweenHandle floatTo(Object& target, float from, float to, float duration,
                             std::function<void(float)> setter);
  static Sequence sequence(Engine& engine);

  /// Every running tween on target jumps to its end values; returns how many. Tweens inside sequences are
  /// left to their sequence.
  static int complete(Object& target, bool withCallbacks = false);
  static int kill(Object& target, bool complete = false);
};

}  // namespace engine
