#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timing/Observable.h"

namespace engine {
class GameObject;
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

class SkinPnlCtrl;

/// The progress store: the coin balance, the unlocked face skins and the selected one, kept in the
/// key-value store (every change written and saved at once), and the gacha that turns coins into skins.
class SkinManager : public engine::Component {
 public:
  SkinManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<SkinManager> Instance;
  static constexpr int kGachaCost = 550;

  /// 全スキン(Face)リスト: every skin; the index is the skin ID.
  std::vector<std::shared_ptr<engine::Sprite>> skinList;
  engine::Ref<SkinPnlCtrl> skinPnl;
  /// Shown only while the skin panel is open.
  engine::Ref<engine::GameObject> SkinActor;
  int crntSkinID = 0;
  int coinNum = 0;

  void awake() override;
  /// The load, once, at first activation: skin 0 unlocked, the stored selection applied and written
  /// back, the balance read.
  void start() override;

  void unlockSkin(int skinID);
  /// Reads the skin's unlock key every time: the flags live only in the key-value store.
  bool checkSkinIsUnlocked(int skinID) const;
  void setCrntSkinID(int skinID);
  std::shared_ptr<engine::Texture2D> getSkinTexture(int skinID) const;
  std::shared_ptr<engine::Texture2D> getRandomSkinTexture();
  /// Saturates at the ends of the 32-bit range instead of wrapping.
  void addCoin(int num);
  bool useCoin(int num);
  /// Switches the title's skin badge; true (shown) exactly when a draw would succeed.
  bool checkGachaBadge();
  int getGachaCost() const { return kGachaCost; }
  /// The gacha draw: unlocks, pays for and selects a random locked skin, all in one save.
  bool getNewRandomSkin();
  void showSkinPnl();
  void hideSkinPnl();

  /// The skin ID of each successful draw, after its save (run reports). Lives as long as the store.
  engine::Observable<int> skinDrawn() const { return drawn_.asObservable(); }
  static std::string unlockKey(int skinID) { return "SKIN_" + std::to_string(skinID) + "_UNLOCKED"; }

 private:
  /// A locked skin, each with the same chance, or -1; one draw of the random generator when any is left.
  int getNewRandomSkinID();
  void write(const char* key, int value);

  engine::Subject<int> drawn_;
};

}  // namespace game
