#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/timing/Observable.h"
#include "engine/timing/Routine.h"
#include "game/match/WallInfo.h"

namespace engine {
class GameObject;
class Joystick;
class Random;
class Material;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ActorBase;
class ClearPnlCtrl;
class CubeController;
class EnemyController;
class GameoverPnlCtrl;
class JoystickPlayerController;
class ScorePnlCtrl;
class TargetCursorCtrl;
class TitlePnlCtrl;

/// The match controller: title, match and result flow, spawning, the arena walls, the team registry
/// and the scoreboard. Its source is split by concern (ActorManager*.cpp).
class ActorManager : public engine::Component {
 public:
  static inline engine::Ref<ActorManager> Instance;
  /// The store's count of finished matches.
  static constexpr const char* kPlayCountKey = "PLAY_COUNT";

  // Title and flow.
  engine::Ref<engine::GameObject> TitleActor;
  engine::Template titleActorPrefab;
  engine::Ref<engine::GameObject> TitleLogoOnGround;
  int crntEarnedCoinNum = 0;
  engine::Ref<TitlePnlCtrl> titlePnl;
  engine::Ref<GameoverPnlCtrl> gameoverPnl;
  engine::Ref<ClearPnlCtrl> clearPnl;
  engine::Ref<engine::GameObject> headerPnl;

  // Parents of everything created at run time.
  engine::Ref<engine::Transform> ActorParent;
  engine::Ref<engine::Transform> MobParent;
  engine::Ref<engine::Transform> FxParent;
  engine::Ref<engine::Transform> FxCamParent;
  engine::Ref<engine::Transform> PopupParent;

  // Spawning.
  engine::Template playerPrefab;
  std::vector<engine::Template> enemyPrefabs;
  engine::Template mobPrefab;
  engine::Template mobFxPrefab;
  int enemyNum = 6;
  std::vector<engine::Ref<engine::Transform>> enemySpawnPos;

  // Team materials.
  std::shared_ptr<engine::Material> mob_mat;
  std::shared_ptr<engine::Material> p_Team_mat, p_Master_mat, p_Face_mat;
  std::vector<std::shared_ptr<engine::Material>> e_Team_mat, e_Master_mat, e_Face_mat;

  int mobCount = 240;
  float mobSpawnInterval = 0.5f;

  // Walls.
  engine::Ref<engine::Transform> WallContainer;
  std::vector<engine::Ref<engine::Transform>> boxWalls;
  int wallIndex = 0;

  engine::Ref<engine::Joystick> joystick;
  engine::Ref<JoystickPlayerController> jpc;
  float distancePerMobCount = 0.067f;
  float vcamInitY = 0.0f;

  // Scoreboard.
  engine::Ref<engine::GameObject> scoreBoard;
  std::vector<engine::Ref<ScorePnlCtrl>> scorePanels;

  engine::Ref<TargetCursorCtrl> targetCursor;
  engine::Template popupPrefab;
  /// The "+N" popup where the player's team destroyed cubes (a CoinPopupCtrl on a UI label).
  engine::Template coinPopupPrefab;
  engine::Template confettiPrefab;
  engine::Subscription mobSpawnTimer;

  engine::Ref<ActorBase> playerActor;
  std::vector<engine::Ref<ActorBase>> enemyActor;
  std::vector<engine::Ref<ActorBase>> allActor;
  std::vector<engine::Ref<EnemyController>> enemyController;

  engine::Ref<engine::GameObject> killCountPanel;
  engine::Ref<engine::Text> killCountText;
  engine::Ref<engine::Text> timerText;
  bool inGame = false;
  int killCount = 0;
  float crntTime = 0.0f;
  bool EnemyCreateMode = false;
  engine::Template emptyEnemyPrefab;

  ActorManager() = default;

  void awake() override;
  void start() override;

  // Flow.
  void showTitle(bool force);
  void hideTitle();
  void startGame();
  void endGame(bool win);
  void masterDied(int teamID, int killedBy);
  engine::Routine checkEnemiesAreAlive();
  void restart();
  void updateClock();
  int addEarnedCoin();
  void createPopup();
  /// Shows "+coins" over that world point, under PopupParent.
  void createCoinPopup(engine::Vec3 worldPoint, int coins);
  engine::GameObject& createConfettiFx(engine::Vec3 offset);
  void Vibrate(int milliseconds);
  engine::Vec3 PlayerPos() const;
  /// True from the first endGame of a match until the next startGame.
  bool matchEnded() const { return matchEnded_; }
  /// The place the match ended on, as the analytics rank counts it: 1 on a win, else 1 + the enemy teams
  /// still in. 0 before the first end of a match.
  int resultRank() const { return resultRank_; }
  /// The teams that started the match: the player's and the enemies'.
  int teamCount() const { return static_cast<int>(enemyActor.size()) + 1; }
  /// The team whose cube destroyed the player's master in this match, -1 while it stands, and that
  /// team's display name.
  int crushedByTeam() const { return crushedByTeam_; }
  const std::string& crushedByName() const { return crushedByName_; }

  // Spawning.
  void createPlayer();
  void createEnemies();
  void createEnemy(int id, int shape, engine::Vec3 pos);
  void createEmptyEnemy();
  bool createMob();
  bool createMobFromSky();
  engine::Routine createMobsAsync(int count);
  void createMobs(int count);
  void CreateMobsAroundPlayer(engine::Transform& parent, int num, float radius_in, float radius_out);
  engine::Vec3 debugInsideUnitCircle(float min, float max, float height);
  engine::Vec3 insideUnitCircle(float radius, float height);
  void createMobFx(engine::Vec3 pos, int teamID);

  // Walls.
  float getWallSize() const;
  void resetBoxWall();
  void shrinkBoxWall();
  void shrinkPipeWall();
  const std::vector<WallInfo>& wallSchedule() const { return wallInfos; }

  // Team registry.
  std::shared_ptr<engine::Material> getMaterial_Team(int teamID) const;
  std::shared_ptr<engine::Material> getMaterial_Master(int teamID) const;
  std::shared_ptr<engine::Material> getMaterial_Face(int teamID) const;
  engine::Color getTeamColor(int teamID) const;
  ActorBase* getTeamActor(int teamID) const;
  CubeController* getTeamMaster(int teamID) const;
  engine::Vec3 getTeamPos(int teamID) const;
  int getMobCount(int teamID) const;
  int getThickness(int teamID, engine::Vec3 dir) const;
  void setPlayerTeamFace();
  void randomEnemyTeamFace();
  void setCam(int mobCount);

  // Scoreboard.
  void initScoreBoard();
  void updateScore();

 private:
  // The inspector edits the scene values kept here.
  friend class DebugSheets;
  bool placementFree(engine::Vec3 p) const;
  /// A fresh copy of the mob template named "Mob", in no team.
  static void loosen(CubeController& cube);
  /// A mob cloned at p under parent, loosened.
  void placeMob(engine::Vec3 p, engine::Transform& parent);
  void setWall(int index, float halfSize);
  void completeWallTweens();
  template <class T>
  static std::vector<T> shuffled(std::vector<T> items, engine::Random& random);

  float matchTime = 120.0f;
  std::vector<WallInfo> wallInfos{
      {60, 10, 50, 0.8f}, {75, 10, 50, 0.6f}, {90, 10, 50, 0.3f}, {105, 10, 50, 0.1f}};
  engine::Vec3 fieldUnit{1, 0, 1};
  engine::Vec3 fieldHeight{0, 1, 0};
  /// 1 on a win, else 1 + the enemy teams whose master still exists.
  int rankNow(bool win) const;

  bool matchEnded_ = false;
  int resultRank_ = 0;
  int crushedByTeam_ = -1;
  std::string crushedByName_;
};

}  // namespace game
