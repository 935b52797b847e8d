#include "platform/GlContext.h"

#if defined(__SANITIZE_ADDRESS__)
#define CUBESWARM_PIN_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUBESWARM_PIN_GL_DRIVER 1
#endif
#endif

#if defined(CUBESWARM_PIN_GL_DRIVER) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine {

namespace {
std::uint64_t generation = 0;
std::uint64_t live = 0;
bool es = false;

#if defined(CUBESWARM_PIN_GL_DRIVER) && defined(__linux__)
// The leak check runs at exit, after the GL driver has gone with its display: what the driver keeps
// would be reported from an unknown module, which no suppression can name. Pinning what is loaded once
// a context exists keeps the driver's frames named for tools/lsan.supp. Sanitizer builds only.
void pinLoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  // Outside the walk: it holds the loader's lock.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void pinLoadedLibraries() {}
#endif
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
  pinLoadedLibraries();
  live = ++generation;
  es = isEs;
}

void GlContext::destroyed() {
  live = 0;
}

}  // namespace engine
