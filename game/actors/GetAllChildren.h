#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Lists the scene objects below an object, depth-first pre-order, leaving out every child whose
/// name contains "Face" together with its subtree. The pointers are valid for the current call.
class GetAllChildren {
 public:
  static std::vector<engine::GameObject*> GetAll(const engine::GameObject& obj);
  static void GetChildren(const engine::GameObject& obj, std::vector<engine::GameObject*>& allChildren);
  /// The size of GetAll(obj), without building the list.
  static int Count(const engine::GameObject& obj);
};

}  // namespace game
