/*
 * Keeps one table of commands and serves both the command line and the inspector from it. A call
 * in text form goes through parse, which checks the name, and then through run, which finds a
 * target component and applies the entry's function to it. describe walks the same table the other
 * way, from a component to the commands it offers. Adding a row to the table therefore makes a
 * command known to parse, run, names and describe at once.
 */
#include "game/scene/EditorCommands.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/debug/DebugSheet.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CountChild.h"
#include "game/match/ActorManager.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/prototype/GameManager.h"

namespace game {

namespace {
struct CommandEntry {
  const char* name;
  const char* label;  // the button's text
  /// The component on an object that offers the command; none when it has no such component.
  engine::Component* (*on)(engine::GameObject&);
  engine::Component* (*usualTarget)(engine::Engine&);
  // Casts its argument without a check, so it may only be given a component that on or usualTarget
  // of the same entry returned.
  void (*run)(engine::Component&);
};

// Null while there is no match controller or no player actor, which makes the usual target null
// and run return false.
engine::GameObject* playerTeam() {
  ActorManager* am = ActorManager::Instance.get();
  ActorBase* player = am ? am->playerActor.get() : nullptr;
  return player ? &player->gameObject() : nullptr;
}

template <class T>
engine::Component* componentOn(engine::GameObject& o) {
  return o.getComponent<T>();
}

/// The panel waits hidden until its first opening, so the search looks at inactive objects too.
engine::Component* firstSkinPanel(engine::Engine& engine) {
  for (engine::GameObject* root : engine.roots())
    if (auto* panel = root->getComponentInChildren<SkinPnlCtrl>(true)) return panel;
  return nullptr;
}

const std::vector<CommandEntry>& commandEntries() {
  static const std::vector<CommandEntry> table = {
      {"removeAllChild", "Remove All Child", componentOn<ActorBase>,
       [](engine::Engine&) { return playerTeam() ? componentOn<ActorBase>(*playerTeam()) : nullptr; },
       [](engine::Component& c) { static_cast<ActorBase&>(c).removeAllChild(); }},
      {"resetInspector", "ResetInspector", componentOn<CountChild>,
       [](engine::Engine&) { return playerTeam() ? componentOn<CountChild>(*playerTeam()) : nullptr; },
       [](engine::Component& c) { static_cast<CountChild&>(c).resetInspector(); }},
      {"resetSkinBtns", "ResetSkinBtns", componentOn<SkinPnlCtrl>, firstSkinPanel,
       [](engine::Component& c) { static_cast<SkinPnlCtrl&>(c).resetSkinBtns(); }},
      {"Speed0", "Speed0", componentOn<GameManager>,
       [](engine::Engine&) -> engine::Component* { return GameManager::instance.get(); },
       [](engine::Component& c) { static_cast<GameManager&>(c).Speed0(); }},
      {"Speed1", "Speed1", componentOn<GameManager>,
       [](engine::Engine&) -> engine::Component* { return GameManager::instance.get(); },
       [](engine::Component& c) { static_cast<GameManager&>(c).Speed1(); }},
  };
  return table;
}

const CommandEntry* find(const std::string& name) {
  for (const CommandEntry& e : commandEntries())
    if (name == e.name) return &e;
  return nullptr;
}

bool namedAs(const engine::GameObject& o, const std::string& target) {
  if (o.name() == target) return true;
  auto* actor = o.getComponent<ActorBase>();
  return actor && actor->actorName == target;
}

engine::Component* findTarget(engine::Engine& engine, const CommandEntry& entry, const std::string& target) {
  if (target.empty()) return entry.usualTarget(engine);
  engine::Component* found = nullptr;
  for (engine::GameObject* root : engine.roots()) {
    root->visit([&](const engine::GameObject& o) {
      // A named object without the component does not end the search; a later one may still match.
      // The cast is needed because visit hands out const objects.
      if (!found && namedAs(o, target)) found = entry.on(const_cast<engine::GameObject&>(o));
      return !found;
    });
    if (found) break;
  }
  return found;
}
}  // namespace

std::vector<std::string> EditorCommands::names() {
  std::vector<std::string> out;
  for (const CommandEntry& e : commandEntries()) out.push_back(e.name);
  return out;
}

std::string EditorCommands::parse(const std::string& text, Call& out) {
  auto at = text.find('@');
  // The first @ splits the text: removeAllChild@Enemy2 gives the name removeAllChild and the
  // target Enemy2. With no @, substr takes the whole text as the name.
  Call call{text.substr(0, at), at == std::string::npos ? "" : text.substr(at + 1)};
  if (at != std::string::npos && call.target.empty()) return "--command " + text + ": no object after @";
  if (!find(call.name)) {
    std::string known;
    for (const std::string& n : names()) known += (known.empty() ? "" : ", ") + n;
    return "--command " + call.name + ": unknown command (known: " + known + ")";
  }
  // Written only once the call has passed both checks, so a failed parse leaves out as it was.
  out = call;
  return {};
}

bool EditorCommands::run(engine::Engine& engine, const Call& call) {
  const CommandEntry* entry = find(call.name);
  engine::Component* target = entry ? findTarget(engine, *entry, call.target) : nullptr;
  if (!target) return false;
  entry->run(*target);
  return true;
}

void EditorCommands::describe(engine::Component& component, engine::DebugSheet& sheet) {
  for (const CommandEntry& e : commandEntries()) {
    // The button goes only to the component that on would pick, not to its neighbours on the same
    // object.
    if (e.on(component.gameObject()) != &component) continue;
    // A button may be pressed after the component is gone, so it holds a Ref and tests it before
    // running.
    engine::Ref<engine::Component> target(component);
    auto run = e.run;
    sheet.command(e.label, [target, run] {
      if (target) run(*target);
    });
  }
}

}  // namespace game
