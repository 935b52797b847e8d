/*
 * Start and a return from pause take the same path: connect hands the build's key to the
 * attribution system's shared instance and connects it, once per call.
 */
#include "game/services/TenjinManager.h"

#include "engine/core/Engine.h"
#include "engine/platform/services/Attribution.h"
#include "engine/platform/services/ServiceKeys.h"

namespace game {

TenjinManager::TenjinManager()
    : Component(Callbacks::StartOnly), API_KEY(engine::ServiceKeys::attributionApiKey()) {}

void TenjinManager::start() {
  connect();
}

void TenjinManager::onApplicationPause(bool paused) {
  if (!paused) connect();
}

void TenjinManager::connect() {
  engine().system<engine::Attribution>().sharedInstance(API_KEY).connect();
}

}  // namespace game
