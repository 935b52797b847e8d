#pragma once

#include <set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

enum class Key { Left, Right, Up, Down, W, A, S, D, Space, Enter, Escape, F1, F2 };

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  int id;         // mouse: 0; touches: their finger id + 1
  Vec2 position;  // pixels, origin at the bottom-left of the screen
};

/// Pointer and keyboard state. The platform backend (or a test) feeds events at any time; they become
/// this frame's events in the input phase, before the UI reads them.
class Input : public System {
 public:
  explicit Input(Engine& engine) : System(engine) {}

  void pointerDown(int id, Vec2 position) { queued_.push_back({PointerEvent::Kind::Down, id, position}); }
  void pointerMove(int id, Vec2 position) { queued_.push_back({PointerEvent::Kind::Move, id, position}); }
  void pointerUp(int id, Vec2 position) { queued_.push_back({PointerEvent::Kind::Up, id, position}); }
  void keyDown(Key key) { queuedKeys_.push_back({key, true}); }
  void keyUp(Key key) { queuedKeys_.push_back({key, false}); }

  /// This frame's pointer events, in arrival order.
  const std::vector<PointerEvent>& events() const { return events_; }
  bool keyHeld(Key key) const { return held_.contains(key); }
  bool keyPressedThisFrame(Key key) const { return pressed_.contains(key); }
  bool anyPointerHeld() const { return !pointersDown_.empty(); }
  Vec2 lastPointerPosition() const { return lastPosition_; }

  void input() override {
    events_ = std::move(queued_);
    queued_.clear();
    pressed_.clear();
    for (auto& e : events_) {
      lastPosition_ = e.position;
      if (e.kind == PointerEvent::Kind::Down) pointersDown_.insert(e.id);
      if (e.kind == PointerEvent::Kind::Up) pointersDown_.erase(e.id);
    }
    for (auto [key, down] : queuedKeys_) {
      if (down) {
        if (!held_.contains(key)) pressed_.insert(key);
        held_.insert(key);
      } else {
        held_.erase(key);
      }
    }
    queuedKeys_.clear();
  }

 private:
  std::vector<PointerEvent> queued_;
  std::vector<PointerEvent> events_;
  std::vector<std::pair<Key, bool>> queuedKeys_;
  std::set<Key> held_;
  std::set<Key> pressed_;
  std::set<int> pointersDown_;
  Vec2 lastPosition_{0.0f};
};

}  // namespace engine
