#pragma once

#include <cstdint>

namespace engine {

/// Which GL context is alive, so GPU objects made in one context are never freed or used in another.
/// There is at most one context at a time, current on the main thread from creation to destruction.
class GlContext {
 public:
  /// 0 when no context is alive.
  static std::uint64_t current();
  static bool isEs();
  /// The first line(s) of every shader for the live context's GLSL dialect.
  static const char* shaderHeader();

  static void created(bool es);
  static void destroyed();
};

}  // namespace engine
