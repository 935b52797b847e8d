#pragma once

#include <cstdint>

namespace engine {

/// A count that moves whenever a rectangle, canvas or input widget is made or removed on any object,
/// in any engine. What the UI works out from which objects carry which of these (a rectangle's parent
/// rectangle, the widgets and rectangles under a canvas) is kept with the count it was worked out at and
/// worked out again once the count has moved: adding a component leaves no other trace on its object.
class UiStructure {
 public:
  /// Never 0, so 0 can stand for "never worked out".
  static std::uint64_t epoch();
  static void changed();
};

}  // namespace engine
