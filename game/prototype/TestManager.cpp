/*
 * Registers the component with no callbacks, so it holds data only.
 */
#include "game/prototype/TestManager.h"

namespace game {

TestManager::TestManager() : Component(Callbacks::None) {}

}  // namespace game
