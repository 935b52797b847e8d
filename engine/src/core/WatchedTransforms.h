#pragma once

#include <cstdint>

namespace engine {

/// Counts the change stamps given to watched transforms (those the physics follows), in every engine.
/// While it stands still, no watched transform has moved.
std::uint64_t watchedTransformChanges();

}  // namespace engine
