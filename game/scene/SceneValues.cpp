/*
 * Turns text such as `ActorManager.enemyNum=4` into a checked write to a field of a live
 * singleton. One static table holds each value's name, kind, bounds and two callbacks, and the
 * assignment, the name list and the help text all read it, so a new row reaches them together.
 * apply splits the text, finds the row, asks whether the singleton exists and only then fetches
 * the field's address for parseInto, which writes once the text has passed its checks. A refused
 * assignment comes back as a message and leaves the field as it was.
 */
#include "game/scene/SceneValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/platform/services/Adverts.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/AdManager.h"

namespace game {

namespace {
using Target = std::variant<int*, float*, bool*>;

// Must agree with the pointer that the row's target returns: Whole with int*, Real with float*,
// Flag with bool*. parseInto picks the write by kind and dereferences the result of std::get_if,
// which is null on a mismatch.
enum class Kind { Whole, Real, Flag };

struct ValueEntry {
  const char* name;
  Kind kind;
  std::function<Target()> target;  // called only when the singleton exists
  std::function<bool()> exists;
  // Flags have none.
  double min = 0;
  // Both bounds are inclusive: enemyNum accepts 1 and 6 themselves.
  double max = 0;
};

bool actorManager() {
  return static_cast<bool>(ActorManager::Instance);
}
bool gameManager() {
  return static_cast<bool>(GameManager::instance);
}
bool adManager() {
  return static_cast<bool>(AdManager::instance);
}
// Reached through AdManager's engine, which is why the Ads rows use adManager as their existence
// check.
engine::Adverts::Settings& adSettings() {
  return AdManager::instance->engine().system<engine::Adverts>().settings;
}

// Each bound is what the scene can hold: six spawn points, the mob count of the creation mode, at most
// one sky mob per physics step, a camera that stays above the arena.
const std::vector<ValueEntry>& valueEntries() {
  // Built on the first call and kept. The lambdas look the singleton up each time they run, so the
  // table may be built before the singletons exist.
  static const std::vector<ValueEntry> table = {
      {"ActorManager.enemyNum", Kind::Whole, [] { return Target(&ActorManager::Instance->enemyNum); },
       actorManager, 1, 6},
      {"ActorManager.mobCount", Kind::Whole, [] { return Target(&ActorManager::Instance->mobCount); },
       actorManager, 1, 2000},
      {"ActorManager.mobSpawnInterval", Kind::Real,
       [] { return Target(&ActorManager::Instance->mobSpawnInterval); }, actorManager, 0.02, 60},
      {"ActorManager.distancePerMobCount", Kind::Real,
       [] { return Target(&ActorManager::Instance->distancePerMobCount); }, actorManager, 0, 1},
      {"ActorManager.EnemyCreateMode", Kind::Flag,
       [] { return Target(&ActorManager::Instance->EnemyCreateMode); }, actorManager},
      {"GameManager.GameEndFlag", Kind::Flag, [] { return Target(&GameManager::instance->GameEndFlag); },
       gameManager},
      {"GameManager.PNum", Kind::Whole, [] { return Target(&GameManager::instance->PNum); }, gameManager, 0,
       100000},
      {"GameManager.E0Num", Kind::Whole, [] { return Target(&GameManager::instance->E0Num); }, gameManager, 0,
       100000},
      // The local advertising back end: a chance, and the seconds a request takes on a slow network.
      {"Ads.fillRate", Kind::Real, [] { return Target(&adSettings().fillRate); }, adManager, 0, 1},
      {"Ads.latency", Kind::Real, [] { return Target(&adSettings().latency); }, adManager, 0, 60},
  };
  return table;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

std::string rangeText(const ValueEntry& e) {
  if (e.kind == Kind::Flag) return "true or false";
  return std::string(e.kind == Kind::Whole ? "a whole number " : "a number ") + "from " + number(e.min) +
         " to " + number(e.max);
}

// Empty on success; else what the value should have been.
std::string parseInto(const std::string& text, const ValueEntry& e, Target target) {
  // Flags are settled here, so the code below deals only with int* and float*. The spelling is
  // exact: `TRUE` is refused.
  if (auto* b = std::get_if<bool*>(&target)) {
    if (text != "true" && text != "1" && text != "false" && text != "0") return rangeText(e);
    **b = text == "true" || text == "1";
    return {};
  }
  // std::stod would also take hexadecimal, "inf", "nan" and leading blanks: plain decimals only.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return rangeText(e);
  double v = 0;
  try {
    std::size_t used = 0;
    v = std::stod(text, &used);
    // std::stod stops at the first character it cannot use: `1-2` passes the character filter but
    // leaves used at 1 of 3.
    if (used != text.size()) return rangeText(e);
  } catch (...) {
    // Reached by text without a number, such as `-`, and by one too large for a double, such as
    // `1e999`.
    return rangeText(e);
  }
  bool whole = e.kind == Kind::Whole;
  // The bounds come before the cast to int, which would be undefined for a value beyond int's
  // range. For mobCount `2e3` is 2000 and passes, while `2.5` differs from its floor, 2, and is
  // refused.
  if (!std::isfinite(v) || v < e.min || v > e.max || (whole && v != std::floor(v))) return rangeText(e);
  if (whole)
    **std::get_if<int*>(&target) = static_cast<int>(v);
  else
    **std::get_if<float*>(&target) = static_cast<float>(v);
  return {};
}
}  // namespace

std::string SceneValues::apply(const std::string& assignment) {
  // Splits at the first '='; a second one stays in the value, which then fails to parse.
  auto eq = assignment.find('=');
  if (eq == std::string::npos) return "--set " + assignment + ": expected Class.field=VALUE";
  std::string name = assignment.substr(0, eq);
  std::string value = assignment.substr(eq + 1);
  const std::vector<ValueEntry>& all = valueEntries();
  auto entry = std::find_if(all.begin(), all.end(), [&](const ValueEntry& e) { return name == e.name; });
  if (entry != all.end()) {
    // Has to come before entry->target(), which dereferences the singleton.
    if (!entry->exists()) return "--set " + name + ": the scene has no such object";
    if (std::string want = parseInto(value, *entry, entry->target()); !want.empty())
      return "--set " + name + ": bad value '" + value + "' (expects " + want + ")";
    return {};
  }
  // Counted during a match; a value set before it would only make the count wrong.
  for (const char* counter : {"ActorManager.crntEarnedCoinNum", "ActorManager.killCount"})
    if (name == counter) return "--set " + name + ": counted while playing, not a scene value";
  std::string known;
  for (const ValueEntry& e : valueEntries()) known += std::string(known.empty() ? "" : ", ") + e.name;
  return "--set " + name + ": unknown scene value (known: " + known + ")";
}

std::vector<std::string> SceneValues::names() {
  std::vector<std::string> out;
  for (const ValueEntry& e : valueEntries()) out.push_back(e.name);
  return out;
}

std::string SceneValues::help() {
  std::string out;
  for (const ValueEntry& e : valueEntries()) out += std::string("    ") + e.name + ": " + rangeText(e) + "\n";
  return out;
}

bool SceneValues::range(const std::string& name, double& min, double& max) {
  for (const ValueEntry& e : valueEntries()) {
    if (name != e.name || e.kind == Kind::Flag) continue;
    min = e.min;
    max = e.max;
    return true;
  }
  return false;
}

}  // namespace game
