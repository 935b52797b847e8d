#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "engine/platform/DeviceProfile.h"
#include "game/panels/ScreenEvents.h"

namespace app {

namespace {
template <class T>
bool parseNumber(const std::string& text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    try {
      std::size_t used = 0;
      double v = std::stod(text, &used);
      if (used != text.size() || !std::isfinite(v)) return false;
      out = static_cast<T>(v);
      return true;
    } catch (...) {
      return false;
    }
  } else {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
  }
}
}  // namespace

std::string Options::deviceNames() {
  std::string out;
  for (const std::string& name : engine::DeviceProfile::names()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string Options::usage() {
  return std::string(
             "usage: cubeswarm [options]\n"
             "  --headless            run without a window (also when there is no display)\n"
             "  --autoplay            press the buttons and steer the player as a simple bot\n"
             "  --matches N           stop after N finished matches\n"
             "  --seconds S           stop after S seconds of game time\n"
             "  --seed N              seed the random generator (repeatable runs)\n"
             "  --dt S                fixed frame time of headless runs (default 1/60)\n"
             "  --data-dir DIR        key-value store, log and service records (default "
             "~/.local/share/cubeswarm)\n"
             "  --device NAME         emulate a device: ") +
         deviceNames() +
         "\n"
         "  --scene NAME          the scene to run: Main (the game, default) or Prototype\n"
         "  --set Class.field=V   override a scene value of a singleton (repeatable)\n"
         "  --screenshot FILE     render the frame at --at S to a PNG and exit\n"
         "  --at S                game time of the screenshot\n"
         "  --at-screen NAME      count --at from the first opening of a screen: title, match, win, lose,\n"
         "                        skins\n"
         "  --report json         print a JSON run report to standard output at exit\n"
         "  --help                this list\n";
}

std::string Options::parse(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--autoplay") {
      autoplay = true;
    } else if (a == "--matches") {
      int n = 0;
      if (!value(v) || !parseNumber(v, n) || n < 1) return "--matches needs a whole number of at least 1";
      matches = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v) || !parseNumber(v, s) || s <= 0) return "--seconds needs a positive number";
      seconds = s;
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!value(v) || !parseNumber(v, s)) return "--seed needs a whole number";
      seed = s;
    } else if (a == "--dt") {
      float s = 0;
      if (!value(v) || !parseNumber(v, s) || s <= 0 || s > 1) return "--dt needs a number in (0, 1]";
      dt = s;
    } else if (a == "--data-dir") {
      if (!value(dataDir) || dataDir.empty()) return "--data-dir needs a directory";
    } else if (a == "--device") {
      if (!value(device)) return "--device needs a name (" + deviceNames() + ")";
    } else if (a == "--scene") {
      if (!value(scene) || scene.empty()) return "--scene needs a name (Main, Prototype)";
    } else if (a == "--set") {
      if (!value(v) || v.find('=') == std::string::npos || v.find('.') == std::string::npos)
        return "--set needs Class.field=VALUE";
      sets.push_back(v);
    } else if (a == "--screenshot") {
      if (!value(screenshot) || screenshot.empty()) return "--screenshot needs a file name";
    } else if (a == "--at") {
      double s = 0;
      if (!value(v) || !parseNumber(v, s) || s < 0) return "--at needs a time in seconds";
      screenshotAt = s;
    } else if (a == "--at-screen") {
      if (!value(atScreen) || !game::ScreenEvents::known(atScreen))
        return "--at-screen needs a screen name (title, match, win, lose, skins)";
    } else if (a == "--report") {
      if (!value(report) || report != "json") return "--report supports only json";
    } else {
      return "unknown option: " + a;
    }
  }
  if (!atScreen.empty() && screenshot.empty()) return "--at-screen needs --screenshot";
  if (!screenshot.empty() && !screenshotAt) screenshotAt = 0.0;
  return {};
}

}  // namespace app
