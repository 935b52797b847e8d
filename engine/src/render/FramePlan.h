#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;

/// What one frame draws, per camera: instanced batches keyed by mesh and material, and the trails'
/// ribbons. Built on the CPU every frame (headless too); the GPU side only replays it. Its storage is
/// reused from frame to frame.
class FramePlan {
 public:
  struct Batch {
    int meshId = -1;
    std::shared_ptr<Material> material;
    bool transparent = false;
    int count = 0;  // instances added this frame, also when they are not kept
    std::vector<Mat4> instances;
    std::vector<float> depths;  // transparent batches: each instance's distance, for sorting
    float farthest = 0.0f;
  };
  struct ColorVertex {
    Vec3 position;
    Vec4 color;
  };
  struct Pass {
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 cameraForward{0, 0, 1};
    Quat cameraRotation{1, 0, 0, 0};
    Color background;
    /// Draw order: opaque batches as first met, then transparent ones far to near.
    std::vector<int> order;
    std::vector<ColorVertex> trail;
    bool trailShown = false;  // some trail is in view (its ribbon is in trail when kept)
    int batchCount = 0;
    std::vector<Batch> batches;  // [0, batchCount) are this frame's
  };

  /// Without keep, only what the stats need is counted: no instance matrices, no ribbons, no sorting
  /// (a frame that nobody draws).
  void begin(bool keep = true) {
    passCount_ = 0;
    keep_ = keep;
  }
  bool keeps() const { return keep_; }
  Pass& addPass();
  /// The batch of this mesh and material in the pass, new or already met this frame.
  Batch& batch(Pass& pass, int meshId, const std::shared_ptr<Material>& material);
  void add(Pass& pass, Batch& batch, const Mat4& model);
  /// Orders each pass's batches and sorts transparent instances far to near.
  void finish();

  int passCount() const { return passCount_; }
  Pass& pass(int i) { return passes_[std::size_t(i)]; }
  const Pass& pass(int i) const { return passes_[std::size_t(i)]; }
  int drawCalls() const;
  int instances() const;

 private:
  void releaseUnused();

  std::vector<Pass> passes_;
  int passCount_ = 0;
  int lastHit_ = -1;
  bool keep_ = true;
};

}  // namespace engine
