/*
 * Walks an object's subtree recursively, either collecting the objects or just counting them. Both
 * walks use the same name test, which keeps list and count in agreement.
 */
#include "game/actors/GetAllChildren.h"

#include "engine/core/GameObject.h"

namespace game {

namespace {
// Matches the text anywhere in the name, with case respected.
bool isFace(const engine::GameObject& o) {
  return o.name().find("Face") != std::string::npos;
}
}  // namespace

std::vector<engine::GameObject*> GetAllChildren::GetAll(const engine::GameObject& obj) {
  std::vector<engine::GameObject*> list;
  GetChildren(obj, list);
  return list;
}

// Appends without clearing the list. For a root holding B (with child C) and Face (with child D),
// it adds B, then C.
void GetAllChildren::GetChildren(const engine::GameObject& obj,
                                 std::vector<engine::GameObject*>& allChildren) {
  const engine::Transform& t = obj.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::GameObject& child = t.getChild(i).gameObject();
    if (isFace(child)) continue;
    allChildren.push_back(&child);
    GetChildren(child, allChildren);
  }
}

int GetAllChildren::Count(const engine::GameObject& obj) {
  const engine::Transform& t = obj.transform();
  int n = 0;
  for (int i = 0; i < t.childCount(); ++i) {
    const engine::GameObject& child = t.getChild(i).gameObject();
    if (isFace(child)) continue;
    // One for the child itself plus its subtree; a leaf adds 1.
    n += 1 + Count(child);
  }
  return n;
}

}  // namespace game
