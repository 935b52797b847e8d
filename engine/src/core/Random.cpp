/*
 * Draws integers, points in the unit disc and 128-bit ids from one generator, seeded from the
 * system's random device by default.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace engine {

Random::Random() {
  std::random_device rd;
  setSeed((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  // Widened first, so the full int range cannot overflow. b is left out: for 3 to 7 the span is 4,
  // and a draw of 10 gives 5.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>(gen_() % span));
}

Vec2 Random::insideUnitCircle() {
  // Rejection sampling keeps the density uniform over the disc.
  for (;;) {
    Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Guid Random::newGuid() {
  return Guid{gen_(), gen_()};
}

std::string Guid::toString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return buf;
}

}  // namespace engine
