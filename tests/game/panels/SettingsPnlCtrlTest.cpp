/*
 * Drives the settings panel of the running game and checks where each switch ends up: in the
 * stored preferences, in the audio system and in the device's vibrations. The first test goes the
 * player's way, finding objects by name and pressing them through the input system, with the whole
 * UI between press and result. The other two set a switch or a stored value directly, then start a
 * match or load the scene and look at the effect.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Device.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/progress/GameSettings.h"

using namespace game;
using testing_support::GameFixture;

namespace {

struct SettingsFixture : GameFixture {
  // A real tap in the middle of the named object, through the input and UI systems.
  void tap(const char* name, int nth = 0) {
    engine::GameObject* target = nullptr;
    // Inactive objects are searched too. nth counts down on name matches alone: with nth 1 the
    // first match leaves 0, the second is taken, and the counter is then negative, so no later one
    // can replace it.
    for (engine::GameObject* root : engine.roots())
      for (auto* rt : root->getComponentsInChildren<engine::RectTransform>(true))
        if (rt->gameObject().name() == name && nth-- == 0) target = &rt->gameObject();
    ASSERT_NE(target, nullptr) << name;
    engine::Rect r = engine::RectTransform::of(*target).screenRect();
    engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    auto& input = engine.system<engine::Input>();
    input.pointerDown(0, centre);
    input.pointerUp(0, centre);
    frame();
  }
  bool panelOpen() {
    return engine.findObject("SettingsPnl") && engine.findObject("SettingsPnl")->activeInHierarchy();
  }
  engine::Audio& audio() { return engine.system<engine::Audio>(); }
};

}  // namespace

TEST(Settings, TitleButtonOpensSwitchesThatAreStoredAndAppliedAtOnce) {
  SettingsFixture fx;
  EXPECT_FALSE(fx.panelOpen());
  fx.tap("SettingsBtn");
  ASSERT_TRUE(fx.panelOpen());
  struct Case {
    const char* name;
    int row;
    const char* key;
    const char* label;
  };
  for (Case c :
       {Case{"sound", 0, "SETTING_SOUND", "SOUND  OFF"}, Case{"music", 1, "SETTING_MUSIC", "MUSIC  OFF"},
        Case{"vibration", 2, "SETTING_VIBRATION", "VIBRATION  OFF"}}) {
    SCOPED_TRACE(c.name);
    // No key is stored yet and the switch counts as on; the one tap turns it off and writes 0.
    EXPECT_FALSE(fx.engine.prefs().hasKey(c.key));
    fx.tap("Switch", c.row);
    EXPECT_EQ(fx.engine.prefs().getInt(c.key, -1), 0);
    // Saved, not only held in memory.
    engine::Prefs onDisk(fx.engine.prefs().file());
    EXPECT_EQ(onDisk.getInt(c.key, -1), 0);
    bool labelled = false;
    for (engine::GameObject* root : fx.engine.roots())
      for (auto* t : root->getComponentsInChildren<engine::Text>(true)) labelled |= t->text() == c.label;
    EXPECT_TRUE(labelled);
  }
  EXPECT_FALSE(fx.audio().effectsOn());
  EXPECT_FALSE(fx.audio().musicOn());
  // A second tap turns music back on, and 1 is written rather than the key removed.
  fx.tap("Switch", 1);
  EXPECT_EQ(fx.engine.prefs().getInt("SETTING_MUSIC", -1), 1);
  EXPECT_TRUE(fx.audio().musicOn());
  fx.tap("CloseBtn");
  EXPECT_FALSE(fx.panelOpen());
}

TEST(Settings, VibrationOffReachesNoDevice) {
  struct Case {
    const char* name;
    bool on;
    std::size_t vibrations;
  };
  for (Case c : {Case{"on", true, 1}, Case{"off", false, 0}}) {
    SCOPED_TRACE(c.name);
    GameFixture fx;
    GameSettings::set(fx.engine, GameSettings::Switch::Vibration, c.on);
    fx.am().enemyNum = 2;
    fx.am().mobCount = 0;
    fx.am().startGame();
    fx.frame();
    fx.am().masterDied(1, 0);  // a kill: 250 ms
    fx.frame();
    EXPECT_EQ(fx.engine.system<engine::Device>().vibrations().size(), c.vibrations);
  }
}

TEST(Settings, StoredSwitchesApplyWhenTheSceneStarts) {
  struct Case {
    const char* name;
    int sound;
    int music;
    bool effectsOn;
    bool musicOn;
  };
  // The values are stored before the load, so they take effect without a tap. Of the tested values
  // just 0 means off; 7 and -3 both count as on.
  for (Case c : {Case{"both off", 0, 0, false, false}, Case{"music off", 1, 0, true, false},
                 Case{"a damaged value is on", 7, -3, true, true}}) {
    SCOPED_TRACE(c.name);
    testing_support::SceneFixture scene;
    scene.engine.prefs().setInt("SETTING_SOUND", c.sound);
    scene.engine.prefs().setInt("SETTING_MUSIC", c.music);
    game::registerGameScene();
    scene.engine.loadScene("Main");
    scene.frame();
    auto& audio = scene.engine.system<engine::Audio>();
    EXPECT_EQ(audio.effectsOn(), c.effectsOn);
    EXPECT_EQ(audio.musicOn(), c.musicOn);
  }
}
