#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct TrailSettings {
  /// Seconds a point of the trail lasts.
  float time = 0.3f;
  /// Width at the object; it narrows to nothing at the tail.
  float width = 0.2f;
  /// At the object; the alpha fades to nothing at the tail.
  Color color{1, 1, 1, 0.8f};
  /// A new point once the object has moved this far from the last one.
  float minVertexDistance = 0.1f;
};

/// A short ribbon, facing the camera, along the path its object has moved in the last time seconds.
/// Unlit and blended. Disabling it clears the path.
class TrailRenderer final : public Component {
 public:
  explicit TrailRenderer(TrailSettings settings = {}, bool enabled = true)
      : Component(Callbacks::None, enabled), s_(settings) {}

  TrailSettings& settings() { return s_; }
  const TrailSettings& settings() const { return s_; }
  /// Forgets the path (after a teleport).
  void clear();

  struct Point {
    Vec3 position;
    double time;
  };
  /// Oldest first, as of the last rendered frame. Valid until the next frame's trails are recorded.
  std::span<const Point> points() const { return std::span<const Point>(points_).subspan(first_); }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Renderer;
  /// Adds the object's position at time now and drops points older than the trail's time.
  void record(double now);

  TrailSettings s_;
  // Every cube has a trail, most never enabled: no storage until the first point. Points older
  // than the trail's time are dropped from the front by moving first_; the dead front is cut once it
  // is as long as the live part, so a trail keeps about twice its points.
  std::vector<Point> points_;
  std::size_t first_ = 0;
  std::int64_t slot_ = -1;
};

}  // namespace engine
