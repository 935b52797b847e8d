/*
 * Collects a frame's draws into passes and batches, then puts them in drawing order. After begin,
 * addPass opens a pass, batch finds or makes the entry for a mesh and material, and add puts
 * instances in it; finish comes once at the end, as it appends to each order list. Counters mark
 * what is in use, so passes and batches keep their storage between frames.
 */
#include "render/FramePlan.h"

#include <algorithm>
#include <numeric>

#include "engine/render/Material.h"

namespace engine {

FramePlan::Pass& FramePlan::addPass() {
  // Growing the vector may move the passes, so a Pass reference may not outlive the next addPass.
  if (passCount_ == int(passes_.size())) passes_.emplace_back();
  Pass& p = passes_[std::size_t(passCount_++)];
  // Camera values and background are not reset; a reused pass holds the old ones until the caller
  // sets them.
  p.batchCount = 0;
  p.order.clear();
  p.trail.clear();
  p.trailShown = false;
  lastHit_ = -1;
  return p;
}

FramePlan::Batch& FramePlan::batch(Pass& pass, int meshId, const std::shared_ptr<Material>& material) {
  // Neighbours in the scene usually share a batch (a team's cubes), so try the last one first.
  auto matches = [&](const Batch& b) { return b.meshId == meshId && b.material == material; };
  // The remembered index is checked against this pass, so a stale one costs only a search.
  if (lastHit_ >= 0 && lastHit_ < pass.batchCount && matches(pass.batches[std::size_t(lastHit_)]))
    return pass.batches[std::size_t(lastHit_)];
  for (int i = 0; i < pass.batchCount; ++i)
    if (matches(pass.batches[std::size_t(i)])) {
      lastHit_ = i;
      return pass.batches[std::size_t(i)];
    }
  // Growing may move the batches too, so a Batch reference from an earlier call may not survive
  // this.
  if (pass.batchCount == int(pass.batches.size())) pass.batches.emplace_back();
  lastHit_ = pass.batchCount;
  Batch& b = pass.batches[std::size_t(pass.batchCount++)];
  b.meshId = meshId;
  b.material = material;
  b.transparent = material->transparent();
  b.count = 0;
  b.instances.clear();
  b.depths.clear();
  b.farthest = 0.0f;
  return b;
}

void FramePlan::add(Pass& pass, Batch& b, const Mat4& model) {
  // Counted even when nothing is kept, so instances() gives the same total either way.
  ++b.count;
  if (!keep_) return;
  b.instances.push_back(model);
  if (!b.transparent) return;
  // The distance along the view direction, negative behind the camera.
  float d = glm::dot(Vec3(model[3]) - pass.cameraPosition, pass.cameraForward);
  b.depths.push_back(d);
  // The first depth replaces the initial 0, which would be wrong if all depths were negative.
  b.farthest = b.depths.size() == 1 ? d : std::max(b.farthest, d);
}

void FramePlan::finish() {
  if (!keep_) {
    releaseUnused();
    return;
  }
  std::vector<int> idx;
  std::vector<Mat4> sorted;
  for (int p = 0; p < passCount_; ++p) {
    Pass& pass = passes_[std::size_t(p)];
    std::vector<int> glass;
    for (int i = 0; i < pass.batchCount; ++i) {
      Batch& b = pass.batches[std::size_t(i)];
      if (!b.transparent) {
        pass.order.push_back(i);
        continue;
      }
      glass.push_back(i);
      // Indices are sorted rather than matrices: depths 2, 9, 5 give the order 1, 2, 0. The depths
      // themselves stay in the order of adding, so afterwards they no longer line up with
      // instances.
      idx.resize(b.instances.size());
      std::iota(idx.begin(), idx.end(), 0);
      std::stable_sort(idx.begin(), idx.end(),
                       [&](int a, int c) { return b.depths[std::size_t(a)] > b.depths[std::size_t(c)]; });
      sorted.clear();
      for (int k : idx) sorted.push_back(b.instances[std::size_t(k)]);
      b.instances.swap(sorted);
    }
    // Whole batches are ordered by their farthest instance, so instances of two overlapping
    // batches are not interleaved.
    std::stable_sort(glass.begin(), glass.end(), [&](int a, int c) {
      return pass.batches[std::size_t(a)].farthest > pass.batches[std::size_t(c)].farthest;
    });
    pass.order.insert(pass.order.end(), glass.begin(), glass.end());
  }
  releaseUnused();
}

void FramePlan::releaseUnused() {
  // Batches not used this frame keep their storage but no material.
  for (Pass& pass : passes_)
    for (std::size_t i = std::size_t(pass.batchCount); i < pass.batches.size(); ++i)
      pass.batches[i].material.reset();
}

int FramePlan::drawCalls() const {
  int n = 0;
  for (int p = 0; p < passCount_; ++p) {
    const Pass& pass = passes_[std::size_t(p)];
    // A visible trail counts as one more draw call.
    n += pass.batchCount + (pass.trailShown ? 1 : 0);
  }
  return n;
}

int FramePlan::instances() const {
  int n = 0;
  for (int p = 0; p < passCount_; ++p)
    for (int i = 0; i < passes_[std::size_t(p)].batchCount; ++i)
      n += passes_[std::size_t(p)].batches[std::size_t(i)].count;
  return n;
}

}  // namespace engine
