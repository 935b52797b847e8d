/*
 * Names the enemy AI's modes; running away happens within ToTarget, not AwayFromTarget.
 */
#pragma once

#include <cstdint>

namespace game {

enum class EnemyState : std::int32_t {
  Search = 0,
  ToCenter = 1,
  ToTarget = 2,
  Idle = 3,
  AwayFromTarget = 4,
  SearchMobOnly = 5,
};

}  // namespace game
