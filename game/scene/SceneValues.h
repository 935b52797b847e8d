#pragma once

#include <string>
#include <vector>

namespace game {

/// The numeric and boolean scene values of the singletons that `--set Class.field=VALUE` may change,
/// each with the range the scene can hold. Run-time counters (earned coins, kills) are not among them.
class SceneValues {
 public:
  /// Applies one assignment to the live singletons. Empty on success, else a message for the user.
  static std::string apply(const std::string& assignment);
  /// Every name that apply accepts, "Class.field".
  static std::vector<std::string> names();
  /// One line per value: its name and range, for --help.
  static std::string help();
};

}  // namespace game
