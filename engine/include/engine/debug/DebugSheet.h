#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// What the debug inspector shows of one component: its public fields (editable or shown as text), its
/// commands as buttons and, for team objects, the team ID the scene tree labels it with. A describer
/// fills a fresh sheet each frame the inspector draws it; the field pointers are valid for that frame
/// only.
struct DebugSheet {
  using Value = std::variant<int*, float*, bool*, Vec3*, std::string*>;
  struct Field {
    std::string name;
    Value value;
    /// What the scene can hold; equal bounds leave a number unbounded. Edits stay inside.
    float min = 0, max = 0;
  };
  struct Shown {
    std::string name;
    std::string text;
  };
  struct Command {
    std::string label;
    std::function<void()> run;
  };

  std::vector<Field> fields;
  std::vector<Shown> shown;
  std::vector<Command> commands;
  std::optional<int> teamID;

  void edit(std::string name, Value value, float min = 0, float max = 0) {
    fields.push_back({std::move(name), value, min, max});
  }
  void show(std::string name, std::string text) { shown.push_back({std::move(name), std::move(text)}); }
  void command(std::string label, std::function<void()> run) {
    commands.push_back({std::move(label), std::move(run)});
  }
};

}  // namespace engine
