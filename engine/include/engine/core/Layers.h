#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

using LayerMask = std::uint32_t;

/// Named layers: "Default", "Wall", "Mob" and "UI" (indices 0-3). Masks select layers for queries.
class Layers {
 public:
  static constexpr int kDefault = 0;
  static constexpr int kWall = 1;
  static constexpr int kMob = 2;
  static constexpr int kUI = 3;
  static constexpr LayerMask kEverything = 0xffffffffu;

  /// -1 for an unknown name.
  static int nameToLayer(std::string_view name);
  static std::string_view layerToName(int layer);
  static LayerMask mask(std::initializer_list<std::string_view> names);
  static constexpr LayerMask bit(int layer) { return layer < 0 ? 0u : (1u << layer); }
};

}  // namespace engine
