#include "game/scene/SceneValues.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/platform/services/Adverts.h"
#include "game/actors/EnemyController.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/AdManager.h"

namespace game {

namespace {
using Target = std::variant<int*, float*, bool*>;

struct Entry {
  const char* name;
  std::function<Target()> target;  // none when the singleton does not exist
  double min = -HUGE_VAL;
  double max = HUGE_VAL;
};

engine::Adverts::Settings& adSettings() {
  return AdManager::instance->engine().system<engine::Adverts>().settings;
}

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = {
      {"ActorManager.enemyNum", [] { return Target(&ActorManager::Instance->enemyNum); }},
      {"ActorManager.mobCount", [] { return Target(&ActorManager::Instance->mobCount); }},
      {"ActorManager.mobSpawnInterval", [] { return Target(&ActorManager::Instance->mobSpawnInterval); }},
      {"ActorManager.distancePerMobCount",
       [] { return Target(&ActorManager::Instance->distancePerMobCount); }},
      {"ActorManager.crntEarnedCoinNum", [] { return Target(&ActorManager::Instance->crntEarnedCoinNum); }},
      {"ActorManager.killCount", [] { return Target(&ActorManager::Instance->killCount); }},
      {"ActorManager.EnemyCreateMode", [] { return Target(&ActorManager::Instance->EnemyCreateMode); }},
      {"GameManager.GameEndFlag", [] { return Target(&GameManager::instance->GameEndFlag); }},
      {"GameManager.PNum", [] { return Target(&GameManager::instance->PNum); }},
      {"GameManager.E0Num", [] { return Target(&GameManager::instance->E0Num); }},
      // The local advertising back end: a chance, and seconds a request may take on a slow network.
      {"Ads.fillRate", [] { return Target(&adSettings().fillRate); }, 0, 1},
      {"Ads.latency", [] { return Target(&adSettings().latency); }, 0, 60},
  };
  return table;
}

bool singletonExists(const std::string& name) {
  if (name.rfind("ActorManager.", 0) == 0) return static_cast<bool>(ActorManager::Instance);
  if (name.rfind("GameManager.", 0) == 0) return static_cast<bool>(GameManager::instance);
  if (name.rfind("Ads.", 0) == 0) return static_cast<bool>(AdManager::instance);
  return false;
}

std::string parseInto(const std::string& text, Target target, const Entry& e) {
  try {
    if (auto* b = std::get_if<bool*>(&target)) {
      if (text == "true" || text == "1")
        **b = true;
      else if (text == "false" || text == "0")
        **b = false;
      else
        return "expects true or false";
      return {};
    }
    std::size_t used = 0;
    if (auto* i = std::get_if<int*>(&target)) {
      long v = std::stol(text, &used);
      if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return "expects a whole number";
      **i = static_cast<int>(v);
      return {};
    }
    float v = std::stof(text, &used);
    if (used != text.size() || !std::isfinite(v)) return "expects a number";
    if (v < e.min || v > e.max) {
      char range[64];
      std::snprintf(range, sizeof range, "expects a number from %.7g to %.7g", e.min, e.max);
      return range;
    }
    *std::get<float*>(target) = v;
    return {};
  } catch (...) {
    return "expects a number";
  }
}
}  // namespace

std::string SceneValues::apply(const std::string& assignment) {
  auto eq = assignment.find('=');
  if (eq == std::string::npos) return "--set " + assignment + ": expected Class.field=VALUE";
  std::string name = assignment.substr(0, eq);
  std::string value = assignment.substr(eq + 1);
  for (const Entry& e : entries()) {
    if (name != e.name) continue;
    if (!singletonExists(name)) return "--set " + name + ": the scene has no such object";
    if (std::string err = parseInto(value, e.target(), e); !err.empty())
      return "--set " + name + ": bad value '" + value + "' (" + err + ")";
    return {};
  }
  std::string known;
  for (const Entry& e : entries()) known += std::string(known.empty() ? "" : ", ") + e.name;
  return "--set " + name + ": unknown scene value (known: " + known + ")";
}

std::vector<std::string> SceneValues::names() {
  std::vector<std::string> out;
  for (const Entry& e : entries()) out.push_back(e.name);
  return out;
}

}  // namespace game
