#include "game/scene/SceneHud.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/match/CoinPopupCtrl.h"
#include "game/match/ScorePnlCtrl.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/TargetCursorCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/scene/CoinBalanceLabel.h"
#include "game/scene/CoinSprite.h"
#include "game/scene/ConfettiRain.h"
#include "game/scene/DragHint.h"
#include "game/scene/HandSprite.h"
#include "game/scene/RimmedSprite.h"
#include "game/scene/ScenePalette.h"
#include "game/scene/ScoreBoardFit.h"
#include "game/scene/ScoreRowLook.h"
#include "game/scene/TitleButtonsFit.h"
#include "game/scene/UiKit.h"
#include "game/scene/WallWarning.h"
#include "game/scene/YouMarker.h"
#include "game/services/CircleOutline.h"
#include "game/services/SafeArea.h"

namespace game {

namespace {
using engine::Color;
using engine::Vec2;

using namespace uikit;

void buildHeader(engine::Engine& e, engine::Transform& safe, SceneHud& hud) {
  auto& header = node(e, "HeaderPnl", safe, kStretch, {0, 0}, {0, 0});
  hud.headerPnl = engine::Ref<engine::GameObject>(header);

  auto& timerBg = node(e, "TimerBG", header.transform(), kTop, {0, -28}, {330, 120});
  image(timerBg, kPlate, 60);
  auto& timer = node(e, "Timer", timerBg.transform(), kStretch, {0, 0}, {0, 0});
  hud.timerText = &text(timer, "02:00", 88, Color{1, 1, 1, 1});
  outline(*hud.timerText, 5);

  auto& kills = node(e, "KillCount", header.transform(), kTopLeft, {28, -28}, {250, 110});
  image(kills, kPlate, 55);
  auto& skull = node(e, "Icon", kills.transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {22, 0}, {80, 80});
  outline(text(skull, "\xE2\x98\xA0", 72, Color{1, 1, 1, 1}), 4);  // a skull
  auto& count = node(e, "Count", kills.transform(), kStretch, {50, 0}, {-100, 0});
  hud.killCountText = &text(count, "<size=40>x </size>0", 64, Color{1, 1, 1, 1});
  outline(*hud.killCountText, 4);
  hud.killCountPanel = engine::Ref<engine::GameObject>(kills);
  kills.setActive(false);

  auto& board = node(e, "ScoreBoard", header.transform(), kTopRight, {-24, -28},
                     {330, 7 * ScoreBoardFit::kRowPitch + ScoreBoardFit::kPadding});
  image(board, Color{0, 0, 0, 0.18f}, 22);
  board.addComponent<ScoreBoardFit>();
  hud.scoreBoard = engine::Ref<engine::GameObject>(board);
  for (int i = 0; i < 7; ++i) {
    auto& row = node(e, "ScoreRow", board.transform(), kTop,
                     {0, -8 - ScoreBoardFit::kRowPitch * static_cast<float>(i)}, {314, 52});
    auto& ctrl = row.addComponent<ScorePnlCtrl>();
    ctrl.bgImg = &image(row, kPlate, 16);
    auto& label = node(e, "Text", row.transform(), kStretch, {0, 0}, {-28, 0});
    ctrl.scoreText = &text(label, "", 36, Color{1, 1, 1, 1}, engine::Text::Align::MiddleLeft);
    auto& look = row.addComponent<ScoreRowLook>();
    look.label = ctrl.scoreText;
    look.rim = &outline(*ctrl.scoreText, 3);
    auto& mark = node(e, "PlayerMark", row.transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {-4, 0}, {12, 40});
    image(mark, Color{1, 1, 1, 1}, 6);
    look.frame = engine::Ref<engine::GameObject>(mark);
    mark.setActive(false);
    hud.scorePanels.emplace_back(ctrl);
  }

  auto& popups = node(e, "PopupParent", header.transform(), kCenter, {0, 0}, {10, 10});
  hud.popupParent = engine::Ref<engine::Transform>(popups.transform());
}

// Over the stick's half of the screen, where the thumb goes; it takes no touches, so the drag it asks
// for reaches the stick beneath. Returns its line of text, which the screen-edge tags keep clear of.
engine::GameObject& buildDragHint(engine::Engine& e, engine::Transform& safe, engine::Joystick& stick) {
  auto& holder = node(e, "DragHintCtrl", safe, kStretch, {0, 0}, {0, 0});
  auto& ctrl = holder.addComponent<DragHint>();
  ctrl.joystick = &stick;
  auto& hint = node(e, "DragHint", holder.transform(), kBottom, {0, 300}, {900, 400});
  auto& hand = node(e, "Hand", hint.transform(), kTop, {0, 0}, {230, 230});
  image(hand, Color{1, 1, 1, 1}).sprite = HandSprite::build();
  auto& says = node(e, "Text", hint.transform(), kBottom, {0, 40}, {760, 110});
  auto& line = text(says, "DRAG TO MOVE", 76, Color{1, 1, 1, 1});
  line.wrap = false;
  outline(line, 5);
  ctrl.hint = engine::Ref<engine::GameObject>(hint);
  ctrl.hand = engine::Ref<engine::Transform>(hand.transform());
  hint.setActive(false);
  return says;
}

void buildTitle(engine::Engine& e, engine::Transform& safe, SceneHud& hud,
                const std::shared_ptr<engine::Sprite>& coin) {
  auto& panel = node(e, "TitlePnl", safe, kStretch, {0, 0}, {0, 0});
  auto& ctrl = panel.addComponent<TitlePnlCtrl>();
  shadow(e, panel.transform(), kTop, {0, -120}, {980, 300}, 60);
  auto& plate = node(e, "LogoPlate", panel.transform(), kTop, {0, -120}, {980, 300});
  image(plate, Color{0.1f, 0.1f, 0.16f, 1}, 60);
  auto& name = node(e, "Logo", plate.transform(), kTop, {0, -30}, {960, 170});
  text(name, "CUBESWARM", 120, Color{1, 1, 1, 1}).wrap = false;
  auto& tag = node(e, "Tagline", plate.transform(), kBottom, {0, 36}, {900, 70});
  text(tag, "recruit \xC2\xB7 crush \xC2\xB7 survive", 46, Color{1.0f, 0.78f, 0.3f, 1});

  // The balance a player spends on skins, under the name where the eye lands first.
  shadow(e, panel.transform(), kTop, {0, -460}, {360, 110}, 55);
  auto& balance = node(e, "CoinBalance", panel.transform(), kTop, {0, -460}, {360, 110});
  image(balance, Color{0.13f, 0.15f, 0.22f, 1}, 55);
  auto& icon = node(e, "CoinIcon", balance.transform(), kLeft, {10, 0}, {90, 90});
  image(icon, Color{1, 1, 1, 1}).sprite = coin;
  auto& coins = node(e, "Coins", balance.transform(), kStretch, {50, 0}, {-120, 0});
  auto& coinText = text(coins, "0", 66, Color{1, 1, 1, 1});
  coinText.wrap = false;
  outline(coinText, 3);
  balance.addComponent<CoinBalanceLabel>().label = &coinText;
  auto& buttons = node(e, "TitleButtons", panel.transform(), kStretch, {0, 0}, {0, 0});
  buttons.addComponent<TitleButtonsFit>();
  ctrl.startBtn =
      &button(e, "StartBtn", buttons.transform(), kBottom, {0, 520}, {640, 190}, kAccent, "START", 96);
  ctrl.changeSkinBtn =
      &button(e, "SkinBtn", buttons.transform(), kBottom, {0, 290}, {420, 140}, kButton, "SKINS", 60);
  auto& badge = node(e, "Badge", ctrl.changeSkinBtn->transform(), kTopRight, {14, 14}, {52, 52});
  image(badge, Color{0.93f, 0.16f, 0.2f, 1}, 26);
  ctrl.changeSkinBadge = engine::Ref<engine::GameObject>(badge);
  badge.setActive(false);
  hud.titlePnl = engine::Ref<TitlePnlCtrl>(ctrl);
}

/// What sets the win card apart from the loss card.
struct ResultLook {
  const char* name;
  const char* headline;
  Color band;
  /// The win card lets the match's confetti show through around it.
  float backdropAlpha;
  /// The loss card says who crushed the player's master, on a plate under the headline.
  bool crushedBy;
  /// The win card's confetti falls in front of the dimmed screen and behind the card.
  bool confetti;
};

// One of the card's two stat tiles: a small grey caption over a big dark value.
engine::Text& statTile(engine::Engine& e, engine::Transform& card, const char* name, const char* caption,
                       Vec2 pos) {
  auto& tile = node(e, name, card, kTop, pos, {390, 170});
  image(tile, Color{0.93f, 0.94f, 0.96f, 1}, 34);
  auto& cap = node(e, "Caption", tile.transform(), kTop, {0, -12}, {360, 56});
  text(cap, caption, 40, Color{0.45f, 0.48f, 0.56f, 1});
  auto& value = node(e, "Value", tile.transform(), kBottom, {0, 10}, {370, 110});
  auto& t = text(value, "0", 92, Color{0.12f, 0.14f, 0.22f, 1});
  t.wrap = false;
  return t;
}

// A result card a player reads at a glance: the headline on a coloured band, on a loss who crushed the
// player, the rank and the kills, the coins earned, the balance box that the coins fly into, and one
// big way back to the title.
template <class Panel>
engine::Ref<Panel> buildResult(engine::Engine& e, engine::Transform& canvas, const ResultLook& look,
                               const std::shared_ptr<engine::Sprite>& coin) {
  constexpr float kCardWidth = 900, kRadius = 56, kBand = 300, kGap = 30, kPlate = 96, kTile = 170;
  const float crushedRoom = look.crushedBy ? kPlate + kGap : 0.0f;
  const float cardHeight = 1000 + crushedRoom;
  const Vec2 cardPos{0, 150};
  // The backdrop dims the whole screen, behind a notch too, and takes the touches meant for the arena
  // below; what the player reads keeps to the safe area.
  auto& panel = node(e, look.name, canvas, kStretch, {0, 0}, {0, 0});
  image(panel, Color{0.04f, 0.05f, 0.09f, look.backdropAlpha}, 0, true);
  auto& ctrl = panel.addComponent<Panel>();
  if (look.confetti) {
    auto& rain = node(e, "Confetti", panel.transform(), kStretch, {0, 0}, {0, 0});
    auto& shower = rain.addComponent<ConfettiRain>();
    for (int i = 0; i < 7; ++i) shower.colors.push_back(ScenePalette::teamColor(i));
  }
  auto& content = node(e, "Content", panel.transform(), kStretch, {0, 0}, {0, 0});
  content.addComponent<SafeArea>();
  shadow(e, content.transform(), kCenter, cardPos, {kCardWidth, cardHeight}, kRadius);
  auto& card = node(e, "Card", content.transform(), kCenter, cardPos, {kCardWidth, cardHeight});
  image(card, Color{1, 1, 1, 1}, kRadius);

  // The band is rounded at the top only: a rounded rectangle with its lower corners squared off.
  auto& band = node(e, "Band", card.transform(), kTop, {0, 0}, {kCardWidth, kBand});
  image(band, look.band, kRadius);
  auto& square = node(e, "BandBase", band.transform(), kBottom, {0, 0}, {kCardWidth, kRadius});
  image(square, look.band);
  auto& head = node(e, "Headline", band.transform(), kStretch, {0, 6}, {0, 0});
  auto& headline = text(head, look.headline, 210, Color{1, 1, 1, 1});
  headline.wrap = false;
  outline(headline, 7);

  if (look.crushedBy) {
    auto& plate = node(e, "CrushedBy", card.transform(), kTop, {0, -kBand - kGap}, {760, kPlate});
    ctrl.crushedByPlate = &image(plate, Color{0.5f, 0.5f, 0.5f, 1}, kPlate / 2);
    auto& says = node(e, "Text", plate.transform(), kStretch, {0, 0}, {-40, 0});
    ctrl.crushedByText = &text(says, "", 58, Color{1, 1, 1, 1});
    ctrl.crushedByText->wrap = false;
    outline(*ctrl.crushedByText, 4);
    plate.setActive(false);
  }

  const float tilesTop = -kBand - kGap - crushedRoom;
  ctrl.rankText = &statTile(e, card.transform(), "Rank", "RANK", {-205, tilesTop});
  ctrl.killsText = &statTile(e, card.transform(), "Kills", "KILLS", {205, tilesTop});

  const float tilesBottom = tilesTop - kTile;
  auto& caption = node(e, "EarnedCaption", card.transform(), kTop, {0, tilesBottom - 22}, {800, 60});
  text(caption, "COINS EARNED", 44, Color{0.45f, 0.48f, 0.56f, 1});
  const Vec2 earnedPos{0, tilesBottom - 78};
  auto& earned = node(e, "Earned", card.transform(), kTop, earnedPos, {820, 160});
  ctrl.earnedCoinText = &text(earned, "+0", 140, Color{0.95f, 0.6f, 0.02f, 1});
  ctrl.earnedCoinText->wrap = false;
  outline(*ctrl.earnedCoinText, 4).m_EffectColor = Color{0.45f, 0.22f, 0.0f, 0.55f};

  auto& bgShadow = node(e, "CoinBGShadow", card.transform(), kBottom, {0, 62}, {600, 158});
  image(bgShadow, Color{0, 0, 0, 0.18f}, 79).softness = 10;
  auto& bg = node(e, "CoinBG", card.transform(), kBottom, {0, 70}, {600, 150});
  image(bg, Color{0.13f, 0.15f, 0.22f, 1}, 75);
  ctrl.coinBG = engine::Ref<engine::Transform>(bg.transform());
  auto& icon = node(e, "CoinIcon", bg.transform(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {14, 0}, {122, 122});
  image(icon, Color{1, 1, 1, 1}).sprite = coin;
  ctrl.coinIcon = engine::Ref<engine::Transform>(icon.transform());
  auto& coins = node(e, "Coins", bg.transform(), kStretch, {60, 0}, {-160, 0});
  ctrl.coinText = &text(coins, "0", 88, Color{1, 1, 1, 1});
  ctrl.coinText->wrap = false;
  outline(*ctrl.coinText, 3);

  // Last in the card, so the flying coins pass over the balance box. They pop up around the number
  // earned and fly down into the icon.
  auto& fx = node(e, "CoinFx", card.transform(), kTop, earnedPos + Vec2(0, -80), {10, 10});
  ctrl.coinFxContainer = engine::Ref<engine::Transform>(fx.transform());
  for (int i = 0; i < 10; ++i) {
    auto& c = node(e, "Coin", fx.transform(), kCenter, {0, 0}, {96, 96});
    image(c, Color{1, 1, 1, 1}).sprite = coin;
    ctrl.coinFx.emplace_back(c.transform());
  }
  fx.setActive(false);

  ctrl.backToTitleBtn =
      &button(e, "BackBtn", content.transform(), kBottom, {0, 230}, {760, 200}, kButton, "BACK TO TITLE", 76);
  outline(*ctrl.backToTitleBtn, 3);
  panel.setActive(false);
  return engine::Ref<Panel>(ctrl);
}

// A rounded arrowhead pointing up, white so the image colour tints it, with a dark rim and a soft dark
// halo: a white rim would vanish on the pale sand floor, a dark one reads on sand and on the rim alike.
std::shared_ptr<engine::Sprite> arrowSprite() {
  constexpr int kSize = 128;
  // Tip, right wing, notch, left wing: counter-clockwise, in pixels.
  const Vec2 outline[4] = {{64, 110}, {108, 22}, {64, 42}, {20, 22}};
  constexpr float kRound = 7, kRim = 7, kHalo = 9;
  auto signedDistance = [&](Vec2 p) {
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
      Vec2 a = outline[j], b = outline[i], ab = b - a;
      float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
      d = std::min(d, glm::length(p - a - ab * t));
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * ab.x) inside = !inside;
    }
    return (inside ? -d : d) - kRound;
  };
  return RimmedSprite::paint(kSize, signedDistance,
                             {.rim = kRim, .halo = kHalo, .haloAlpha = 0.45f, .rimShade = 0.12f});
}

// The screen-edge arrows, one per possible enemy team, each with a tag for its team's size. Their own
// nested canvas spans the safe area, so the arrows' border is the safe area's and an anchored position of
// (0, 0) is its centre. They keep clear of the header's plates, the wall banner and the drag hint.
engine::Ref<TargetCursorCtrl> buildTargetCursor(engine::Engine& e, engine::Transform& safe,
                                                const std::vector<engine::GameObject*>& keepOut) {
  auto& holder = node(e, "TargetCursor", safe, kStretch, {0, 0}, {0, 0});
  holder.addComponent<engine::Canvas>();
  auto& ctrl = holder.addComponent<TargetCursorCtrl>();
  // Built before the HUD but not yet awake, so Camera::main does not know it yet.
  if (engine::GameObject* cam = e.findObject("Main Camera"))
    ctrl.targetCamera = cam->getComponent<engine::Camera>();
  for (engine::GameObject* o : keepOut)
    if (o) ctrl.keepOut.emplace_back(engine::RectTransform::of(*o));
  auto sprite = arrowSprite();
  for (int i = 0; i < 6; ++i) {
    auto& arrow = node(e, "Cursor", holder.transform(), kCenter, {0, 0}, {90, 90});
    auto& img = image(arrow, Color{1, 1, 1, 1});
    img.sprite = sprite;
    // Hidden until a match shows the first off-screen master.
    img.setEnabled(false);
    ctrl.cursor.emplace_back(img);
  }
  // After all the arrows, so no arrow is drawn over another one's tag.
  for (int i = 0; i < 6; ++i) {
    auto& tag = node(e, "SizeTag", holder.transform(), kCenter, {0, 0}, {124, 58});
    ctrl.sizeTag.emplace_back(image(tag, TargetCursorCtrl::kEven, 29));
    auto& label = node(e, "Text", tag.transform(), kStretch, {0, 0}, {0, 0});
    auto& t = text(label, "", 44, Color{1, 1, 1, 1});
    t.wrap = false;
    outline(t, 3);
    ctrl.sizeText.emplace_back(t);
    tag.setActive(false);
  }
  return engine::Ref<TargetCursorCtrl>(ctrl);
}
}  // namespace

SceneHud SceneHud::build(engine::Engine& e) {
  SceneHud hud;
  auto& canvasObj = e.createObject("Canvas");
  canvasObj.setLayer(engine::Layers::kUI);
  // The whole 1080 x 1920 layout fits on any screen, a landscape one too; the canvas grows along
  // the screen's longer side.
  canvasObj.addComponent<engine::Canvas>(
      engine::Canvas::Settings{.scaleMode = engine::Canvas::ScaleMode::Expand});
  engine::RectTransform::of(canvasObj);
  hud.canvas = engine::Ref<engine::GameObject>(canvasObj);

  // Everything the player reads or touches sits inside the safe area (clear of notches and bars),
  // however the screen turns or the window is resized.
  auto& safeObj = node(e, "SafeArea", canvasObj.transform(), kStretch, {0, 0}, {0, 0});
  safeObj.addComponent<SafeArea>();

  auto& stick = node(e, "Joystick", safeObj.transform(), {{0, 0}, {1, 0.55f}, {0.5f, 0.5f}}, {0, 0}, {0, 0});
  hud.joystick = &stick.addComponent<engine::Joystick>();
  engine::GameObject& hintText = buildDragHint(e, safeObj.transform(), *hud.joystick);

  // Drawn under the header, so the scoreboard wins where the two meet.
  auto& you = node(e, "YouMarker", safeObj.transform(), kCenter, {0, 0}, {10, 10});
  auto& tag = node(e, "YouLabel", you.transform(), kCenter, {0, 0}, {180, 80});
  outline(text(tag, "YOU", 60, Color{1, 1, 1, 1}), 5);
  you.addComponent<YouMarker>().label = engine::Ref<engine::GameObject>(tag);
  tag.setActive(false);

  buildHeader(e, safeObj.transform(), hud);
  auto& warning = node(e, "WallWarning", hud.headerPnl->transform(), kTop, {0, -560}, {900, 130});
  auto& banner = node(e, "Banner", warning.transform(), kStretch, {0, 0}, {0, 0});
  image(banner, Color{0.85f, 0.1f, 0.35f, 0.85f}, 65);
  auto& says = node(e, "Text", banner.transform(), kStretch, {0, 0}, {0, 0});
  outline(text(says, "WALLS CLOSING IN!", 70, Color{1, 1, 1, 1}), 4);
  warning.addComponent<WallWarning>().banner = engine::Ref<engine::GameObject>(banner);
  banner.setActive(false);
  hud.headerPnl->setActive(false);

  engine::GameObject& timerPlate = hud.timerText->transform().parent()->gameObject();
  hud.targetCursor =
      buildTargetCursor(e, safeObj.transform(),
                        {&timerPlate, hud.killCountPanel.get(), hud.scoreBoard.get(), &banner, &hintText});

  auto coin = CoinSprite::build();
  buildTitle(e, safeObj.transform(), hud, coin);
  hud.clearPnl = buildResult<ClearPnlCtrl>(
      e, canvasObj.transform(), {"ClearPnl", "WIN", Color{0.96f, 0.52f, 0.08f, 1}, 0.3f, false, true}, coin);
  hud.gameoverPnl = buildResult<GameoverPnlCtrl>(
      e, canvasObj.transform(), {"GameoverPnl", "LOSE", Color{0.36f, 0.4f, 0.52f, 1}, 0.6f, true, false},
      coin);

  hud.popupPrefab = {"Popup", [](engine::GameObject& root) {
                       root.setLayer(engine::Layers::kUI);
                       auto& rt = engine::RectTransform::of(root);
                       rt.sizeDelta = {520, 150};
                       auto& label = root.engine().createObject("Text", &root.transform());
                       auto& lrt = engine::RectTransform::of(label);
                       lrt.anchorMin = {0, 0};
                       lrt.anchorMax = {1, 1};
                       lrt.sizeDelta = {0, 0};
                       outline(text(label, "Kill +1", 96, Color{1.0f, 0.85f, 0.2f, 1}), 5);
                     }};
  // Coin gold with a dark rim, big enough to read at a glance over the sand and over a crowd of cubes.
  hud.coinPopupPrefab = {"CoinPopup", [coin](engine::GameObject& root) {
                           root.setLayer(engine::Layers::kUI);
                           engine::RectTransform::of(root).sizeDelta = {360, 110};
                           auto& e = root.engine();
                           auto& label = node(e, "Text", root.transform(), kStretch, {0, 0}, {0, 0});
                           auto& t = text(label, "+0", 76, Color{1.0f, 0.84f, 0.18f, 1});
                           t.wrap = false;
                           t.raycastTarget = false;
                           outline(t, 5).m_EffectColor = Color{0.2f, 0.1f, 0.0f, 0.9f};
                           auto& icon = node(e, "Coin", root.transform(), kCenter, {0, 0}, {64, 64});
                           auto& img = image(icon, Color{1, 1, 1, 1});
                           img.sprite = coin;
                           img.raycastTarget = false;
                           auto& ctrl = root.addComponent<CoinPopupCtrl>();
                           ctrl.label = &t;
                           ctrl.icon = engine::Ref<engine::Transform>(icon.transform());
                         }};
  return hud;
}

}  // namespace game
