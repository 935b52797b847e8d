#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class GameObject;

/// A recipe for an object tree: build fills a fresh root. Everything build wires up refers into the
/// new copy, so two instances never share state. Awake runs once the whole tree is built.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
  /// What the last copy took in the clone arena: the next copy reserves that much at once.
  mutable std::size_t cloneBytes = 0;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
