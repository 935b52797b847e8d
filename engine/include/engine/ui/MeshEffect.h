#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UIVertex.h"

namespace engine {

/// Rewrites the vertex list of the graphic on its own object before it is drawn (outlines, shadows).
/// Effects run in component order each time the graphic builds its mesh; a disabled effect is skipped.
class MeshEffect : public Component {
 public:
  /// triangles holds three vertices per triangle; the effect may change, add or remove vertices, keeping
  /// the count a multiple of three.
  virtual void modifyMesh(std::vector<UIVertex>& triangles) = 0;

 protected:
  MeshEffect() : Component(Callbacks::None) {}
};

}  // namespace engine
