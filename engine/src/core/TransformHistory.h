#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Transform;

/// Where every transform of one engine stood at a moment (the mark): from the mark on, a transform's
/// first change (of its local values or its parent) first keeps its world matrix as it was, so the world
/// matrix at the mark can be rebuilt for any transform that existed then, bit for bit. The renderer
/// marks each frame it does not draw and answers visibility questions about that frame later, when
/// (and if) they are asked.
class TransformHistory {
 public:
  /// Forgets the last mark and starts recording from now on.
  void mark();
  /// No more recording (until the next mark).
  void stop() { recording_ = false; }
  bool recording() const { return recording_; }
  /// Grows with every mark; 0 before the first.
  std::uint64_t epoch() const { return epoch_; }

  /// Called just before t changes, while recording.
  void remember(Transform& t);
  /// t is new: it was not there at the mark, so its changes need not be kept.
  void born(Transform& t) const;
  /// t's world matrix at the mark (or, before any mark or after stop, its world matrix now). For a
  /// transform made after the mark the answer means nothing. Each one worked out is kept until the next
  /// mark, so asking about a whole team costs one product per transform.
  Mat4 worldAtMark(const Transform& t);

 private:
  void keep(const Transform& t, const Mat4& world);
  static constexpr std::uint32_t kBorn = ~std::uint32_t(0);

  std::vector<Mat4> worlds_;  // by Transform::rememberedSlot_
  std::vector<const Transform*> path_;
  std::uint64_t epoch_ = 0;
  bool recording_ = false;
};

}  // namespace engine
