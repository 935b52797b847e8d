/*
 * Turns layer names into numbers and back through one fixed table, and combines names into a mask.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {

namespace {
// The position is the layer's number: a name inserted before "Mob" would change its 2 to 3.
constexpr std::array<std::string_view, 4> kLayerNames{"Default", "Wall", "Mob", "UI"};
}

int Layers::nameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view Layers::layerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kLayerNames.size())) return {};
  return kLayerNames[static_cast<std::size_t>(layer)];
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (auto n : names) m |= bit(nameToLayer(n));
  return m;
}

}  // namespace engine
