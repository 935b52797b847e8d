#include "platform/GlContext.h"

namespace engine {

namespace {
std::uint64_t generation = 0;
std::uint64_t live = 0;
bool es = false;
}  // namespace

std::uint64_t GlContext::current() {
  return live;
}
bool GlContext::isEs() {
  return es;
}

const char* GlContext::shaderHeader() {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

void GlContext::created(bool isEs) {
  live = ++generation;
  es = isEs;
}

void GlContext::destroyed() {
  live = 0;
}

}  // namespace engine
