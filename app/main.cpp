#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options options;
  if (std::string err = options.parse(args); !err.empty()) {
    std::fprintf(stderr, "cubeswarm: %s\n\n%s", err.c_str(), app::Options::usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::Options::usage().c_str(), stdout);
    return 0;
  }
#ifdef __EMSCRIPTEN__
  // The browser keeps running frames after main has gone, so the App may not live on main's stack.
  static app::App app(options);
  return app.run();
#else
  return app::App(options).run();
#endif
}
