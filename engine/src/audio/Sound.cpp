/*
 * Derives a sound's length at pitch 1 from its sample count.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/Mixer.h"

namespace engine {

float Sound::seconds() const {
  return float(samples_.size()) / float(Mixer::kSampleRate);
}

}  // namespace engine
