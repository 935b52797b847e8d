#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "nlohmann/json.hpp"

namespace app {

/// Watches the match controller and the progress store and writes down what the run report tells of
/// each match and each gacha draw.
class MatchRecorder : public engine::Component {
 public:
  struct Match {
    std::string result = "unfinished";
    int rank = 0;
    int coins = 0;
    int kills = 0;
    float duration = 0;
    int mobsAtStart = 0;
    int teams = 0;
    int maxTeamSize = 0;
    double playerDistance = 0;
    std::vector<int> finalTeamSizes;
    int enemiesAliveAtEnd = 0;
  };

  struct Draw {
    int skin = 0;
    int balance = 0;  // after the draw
  };

  /// Seconds of match time between "player at" log lines; 0 logs none. The browser build turns it on,
  /// where the console is all a page test can see of the game.
  double tracePlayerEvery = 0.0;
  /// With the player's lines, one for each enemy team still in the match ("Enemy0 at ..."): where a
  /// player would see them.
  bool traceEnemies = false;

  void start() override;
  void lateUpdate() override;
  /// Finishes a match still running (the run stopped) and lists every match.
  nlohmann::json report();
  nlohmann::json drawReport() const;
  int finishedMatches() const { return finished_; }
  /// The advertising layer's counts: requested, loaded, shown, closed, failed.
  static nlohmann::json adverts(engine::Engine& eng);
  static bool advertOnScreen(engine::Engine& eng);

 private:
  void begin();
  void sample();
  void finish(const char* result);

  std::vector<Match> matches_;
  std::vector<Draw> draws_;
  bool running_ = false;
  bool progressLogged_ = false;
  int finished_ = 0;
  int coinsAtStart_ = 0;
  engine::Vec3 lastPlayerPos_{0.0f};
  double nextTrace_ = 0.0;
};

}  // namespace app
