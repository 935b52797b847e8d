/*
 * Finds a device that can rumble and plays vibrations on it. openHaptics() prefers a game
 * controller and tries plain haptic devices next, keeping the first that works; vibrate() records
 * every request, whether or not a device is open.
 */
#include "engine/platform/Device.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

struct Device::Haptics {
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
  bool subsystems = false;

  // Devices are closed before the subsystems they belong to quit. The flag is set only after a
  // successful init, so a failed one is not undone here.
  ~Haptics() {
    if (haptic) SDL_HapticClose(haptic);
    if (controller) SDL_GameControllerClose(controller);
    if (subsystems) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  }

  // The haptic device is tried when the controller is absent or refuses; true means one of them
  // accepted the effect.
  bool rumble(std::int64_t ms) {
    auto duration = Uint32(ms);
    if (controller && SDL_GameControllerRumble(controller, 0xC000, 0xC000, duration) == 0) return true;
    return haptic && SDL_HapticRumblePlay(haptic, 0.75f, duration) == 0;
  }
};

Device::Device(Engine& engine) : System(engine) {}

Device::~Device() = default;

bool Device::hapticsOpen() const {
  return haptics_ && (haptics_->controller || haptics_->haptic);
}

bool Device::openHaptics() {
  if (hapticsOpen()) return true;
  // Built locally and moved into haptics_ only on success, so an early return releases whatever
  // was opened.
  auto h = std::make_unique<Haptics>();
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return false;
  h->subsystems = true;
  for (int i = 0; i < SDL_NumJoysticks() && !h->controller; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (c && SDL_GameControllerHasRumble(c)) {
      h->controller = c;
    } else if (c) {
      SDL_GameControllerClose(c);
    }
  }
  // A joystick that is no game controller may still have a rumble motor.
  for (int i = 0; i < SDL_NumHaptics() && !h->controller && !h->haptic; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (haptic && SDL_HapticRumbleInit(haptic) == 0)
      h->haptic = haptic;
    else if (haptic)
      SDL_HapticClose(haptic);
  }
  // Dropping h here quits the subsystems again, and a later call searches afresh.
  if (!h->controller && !h->haptic) return false;
  const char* name = h->controller ? SDL_GameControllerName(h->controller) : nullptr;
  Log::info(std::string("haptics: rumble on ") + (name ? name : "a gamepad"));
  haptics_ = std::move(h);
  return true;
}

void Device::vibrate(std::int64_t milliseconds) {
  vibrations_.push_back(milliseconds);
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      int(milliseconds));
#endif
  if (haptics_) haptics_->rumble(milliseconds);
  Log::debug("vibrate " + std::to_string(milliseconds) + " ms");
}

}  // namespace engine
