#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

/// A recipe for an object tree: build fills a fresh root. Everything build wires up refers into the
/// new copy, so two instances never share state. Awake runs once the whole tree is built.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
