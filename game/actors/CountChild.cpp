/*
 * Logs the direct child count on command; grandchildren are not counted.
 */
#include "game/actors/CountChild.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void CountChild::resetInspector() {
  engine::Log::info("childCount:" + std::to_string(transform().childCount()));
}

}  // namespace game
