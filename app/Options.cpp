/*
 * Turns the argument list into option fields and builds the help text. parse reads from left to
 * right and returns at the first bad argument, with the fields before it already set. Rules
 * between options wait until the whole list is read, in checkCombinations, so the order on the
 * command line does not matter. A repeated option keeps its last value, except --set, which
 * collects them. The time and frame limits in the help come from the constants the code tests, so
 * the two stay in step.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/scene/EditorCommands.h"
#include "game/scene/SceneValues.h"

#include "engine/platform/DeviceProfile.h"
#include "game/panels/ScreenEvents.h"

namespace app {

namespace {
// True only if the whole text is one number of type T. On false, out may already have changed:
// from_chars stores 12 for "12x" before the end check refuses it, so callers must test the result
// before using the value.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    // Plain decimals: std::stod would also take hexadecimal, "inf", "nan" and leading blanks.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    // The character filter still lets malformed text through. "1.5-2" stops after three of five
    // characters and fails the length test, while "e" or "1e999" makes std::stod throw, which
    // counts as not a number.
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
    // from_chars skips no blanks and takes no plus sign, and it reports a value too large for T as
    // an error. For the unsigned seed it also refuses "-1".
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
  }
}

}  // namespace

std::string secondsText(double s) {
  char buf[32];
  // Six significant digits hide the float rounding of the limits: kMaxDt widened to double is
  // about 0.159999996 and still prints as "0.16".
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

std::string Options::deviceNames() {
  std::string out;
  for (const std::string& name : engine::DeviceProfile::names()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// The limits, the device names and the --set help are filled in when this runs. The rest is fixed
// text, so an option added to parse needs its lines here by hand.
std::string Options::usage() {
  return "usage: cubeswarm [options]\n"
         "  --headless            run without a window (also when there is no display)\n"
         "  --autoplay            press the buttons and steer the player as a simple bot\n"
         "  --matches N           stop after N finished matches (headless: with --autoplay)\n"
         "  --seconds S           stop after S seconds of game time; without it an unattended run\n"
         "                        stops at " +
         secondsText(kMatchesTimeLimit) + " s with --matches or a screenshot, at " +
         secondsText(kDefaultSeconds) +
         " s otherwise\n"
         "  --seed N              seed the random generator (repeatable runs); without it a seed is\n"
         "                        picked, logged and reported\n"
         "  --dt S                fixed frame time of headless runs and screenshots, " +
         secondsText(kMinDt) + " to " + secondsText(kMaxDt) +
         " s (default 1/60)\n"
         "  --data-dir DIR        key-value store, log and service records (default "
         "~/.local/share/cubeswarm);\n"
         "                        one process at a time\n"
         "  --device NAME         emulate a device: " +
         deviceNames() +
         "\n"
         "  --scene NAME          the scene to run: Main (the game, default) or Prototype\n"
         "  --set Class.field=V   override a scene value of a singleton (repeatable):\n" +
         game::SceneValues::help() +
         "  --screenshot FILE     render the frame at --at S to a PNG and exit\n"
         "  --at S                game time of the screenshot, inside the run (at most --seconds)\n"
         "  --at-screen NAME      count --at from the first opening of a screen: title, match, win, lose,\n"
         "                        skins\n"
         "  --report json         print a JSON run report to standard output at exit\n"
         "  --command NAME[@OBJ]  run an editor command once, in the first frame its target exists:\n"
         "                        removeAllChild, resetInspector (the player's team actor, so in a\n"
         "                        match), resetSkinBtns (the skin panel, refills its button list),\n"
         "                        Speed0, Speed1 (the game manager); @OBJ picks the first object so\n"
         "                        named, or the team so named (removeAllChild@Enemy2)\n"
         "  --timeline FILE.png   draw one chart per match of the run (team sizes, walls, kills, end)\n"
         "  --record-audio FILE   render the sound of the run offline at the frame time to a WAV file\n"
         "                        (no audio device is opened)\n"
         "  --frame-log FILE.csv  write each frame's time, by phase, and the objects it made and removed\n"
         "  --verbose             log debug lines too (every vibration, ...)\n"
         "  --trace               log what a script playing in the window needs: the places of each\n"
         "                        screen's buttons in window points (\"buttons title: start=x,y,w,h\n"
         "                        ...\"), where the teams are four times a second of a match\n"
         "  --help                this list\n"
         "Exit codes: 0 done (also when stopped by SIGTERM, SIGINT or SIGHUP), 1 failure, 2 bad command "
         "line\n"
         "or data directory in use.\n";
}

// An explicit --seconds wins. A screenshot gets the long limit so that --at 300 passes
// checkCombinations without --seconds; against the 60 s default it would be refused.
double Options::timeLimit() const {
  if (seconds) return *seconds;
  return matches || !screenshot.empty() ? kMatchesTimeLimit : kDefaultSeconds;
}

std::string Options::parse(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. It is taken whatever it looks like: in "--matches --headless" the second word
    // becomes the number and fails there.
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
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--matches") {
      int n = 0;
      // The order of the tests matters: v is shared by the options, and if value fails it still
      // holds the text of an earlier one.
      if (!value(v) || !parseNumber(v, n) || n < 1) return "--matches needs a whole number of at least 1";
      matches = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v) || !parseNumber(v, s) || s <= 0) return "--seconds needs a positive number";
      seconds = s;
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!value(v) || !parseNumber(v, s))
        return "--seed needs a whole number from 0 to 18446744073709551615";
      seed = s;
    } else if (a == "--dt") {
      float s = 0;
      // Parsed as a float like the limits, so "0.16" rounds to exactly kMaxDt and is accepted; as
      // a double it would lie just above the limit and be refused.
      if (!value(v) || !parseNumber(v, s) || !(s >= kMinDt && s <= kMaxDt))
        return "--dt needs a frame time from " + secondsText(kMinDt) + " to " + secondsText(kMaxDt) +
               " s (the physics cannot follow longer frames)";
      dt = s;
    } else if (a == "--data-dir") {
      if (!value(dataDir) || dataDir.empty()) return "--data-dir needs a directory";
    } else if (a == "--device") {
      if (!value(device)) return "--device needs a name (" + deviceNames() + ")";
    } else if (a == "--scene") {
      if (!value(scene) || scene.empty()) return "--scene needs a name (Main, Prototype)";
    } else if (a == "--set") {
      // Looks for the two signs and nothing more; the class, field and value are not resolved
      // here.
      if (!value(v) || v.find('=') == std::string::npos || v.find('.') == std::string::npos)
        return "--set needs Class.field=VALUE";
      sets.push_back(v);
    } else if (a == "--screenshot") {
      if (!value(screenshot) || screenshot.empty()) return "--screenshot needs a file name";
    } else if (a == "--at") {
      double s = 0;
      if (!value(v) || !parseNumber(v, s) || s < 0) return "--at needs a time in seconds";
      screenshotAt = s;
    } else if (a == "--record-audio") {
      // More than four characters, so a bare ".wav" is refused; --frame-log and --timeline hold
      // their endings to the same rule.
      if (!value(recordAudio) || recordAudio.size() <= 4 || !recordAudio.ends_with(".wav"))
        return "--record-audio needs a file name (FILE.wav)";
    } else if (a == "--frame-log") {
      if (!value(frameLog) || frameLog.size() <= 4 || !frameLog.ends_with(".csv"))
        return "--frame-log needs a file name (FILE.csv)";
    } else if (a == "--at-screen") {
      if (!value(atScreen) || !game::ScreenEvents::known(atScreen))
        return "--at-screen needs a screen name (title, match, win, lose, skins)";
    } else if (a == "--report") {
      if (!value(report) || report != "json") return "--report supports only json";
    } else if (a == "--command") {
      if (!value(command) || command.empty()) return "--command needs a command name";
      game::EditorCommands::Call call;
      // The parsed call is dropped: parsing here serves to report a bad command before the run
      // starts, and command keeps the text as given.
      if (std::string err = game::EditorCommands::parse(command, call); !err.empty()) return err;
    } else if (a == "--timeline") {
      if (!value(timeline) || timeline.size() < 5 || timeline.substr(timeline.size() - 4) != ".png")
        return "--timeline needs a file name ending in .png";
    } else {
      return "unknown option: " + a;
    }
  }
  if (std::string err = checkCombinations(); !err.empty()) return err;
  // Without --at the picture is taken at 0 s, so after a successful parse a screenshot has a time.
  if (!screenshot.empty() && !screenshotAt) screenshotAt = 0.0;
  return {};
}

std::string Options::checkCombinations() const {
  if (screenshotAt && screenshot.empty()) return "--at needs --screenshot FILE";
  if (!atScreen.empty() && screenshot.empty()) return "--at-screen needs --screenshot";
  // The end itself is allowed: with --seconds 60, --at 60 passes and --at 61 is refused.
  if (screenshotAt && *screenshotAt > timeLimit())
    return "--at " + secondsText(*screenshotAt) + " lies after the end of the run at " +
           secondsText(timeLimit()) + " s (raise it with --seconds)";
  if (dt && !headless && screenshot.empty())
    return "--dt sets the frame time of headless runs and screenshots; a window runs on the clock (add "
           "--headless)";
  // Nobody presses start in a headless run without the bot, so no match would ever finish.
  if (matches && headless && !autoplay) return "--matches in a headless run needs --autoplay";
  return {};
}

}  // namespace app
