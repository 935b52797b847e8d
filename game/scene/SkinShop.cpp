#include "game/scene/SkinShop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/panels/SkinBtnCtrl.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/scene/CoinSprite.h"
#include "game/scene/RimmedSprite.h"
#include "game/scene/Turntable.h"
#include "game/scene/UiKit.h"

namespace game {

namespace {
using engine::Color;
using engine::Vec2;
using engine::Vec3;
namespace K = uikit;

using uikit::kWhite;
const Color kSelected{0.18f, 0.82f, 0.42f, 1};
constexpr float kTile = 144.0f;
constexpr float kRowGap = 16.0f;

// How the strip meets the panel's scroll formula: position p shows the window from p x hidden width,
// and the formula steps 0.0857 a column, so with hidden = kPitch / 0.0857 one step is one column.
// Padding both ends until the strip is the window plus hidden then puts column m (3..13) within a unit
// of the window's centre at its position; columns 0-2 are in view at 0 and 14-16 at 1.
constexpr float kHidden = SkinShop::kPitch / 0.0857f;
constexpr float kPad = (SkinShop::kViewport + kHidden - SkinShop::kColumns * SkinShop::kPitch) * 0.5f;

float smoothCover(float d) {
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A white padlock, tinted by the image: body, shackle and a keyhole cut through.
std::shared_ptr<engine::Sprite> padlockSprite() {
  constexpr int kSize = 128;
  engine::Bitmap bmp(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      Vec2 p(x + 0.5f, y + 0.5f);
      float body = RimmedSprite::roundedBox(p, {64, 44}, {40, 32}, 12);
      float ring = std::abs(glm::length(p - Vec2(64, 78)) - 25.0f) - 8.0f;
      if (p.y < 78) ring = std::max(ring, std::abs(p.x - 64) - 33.0f);  // the legs go down into the body
      float hole = std::min(glm::length(p - Vec2(64, 50)) - 9.0f,
                            RimmedSprite::roundedBox(p, {64, 36}, {4.5f, 12}, 2));
      float shape = std::max(std::min(body, ring), -hole);
      bmp.setPixel(x, y, Color{1, 1, 1, smoothCover(shape)});
    }
  return engine::Sprite::create(engine::Texture2D::create(std::move(bmp)));
}

// The game's one coin, as on the result panels.
void coinIcon(engine::Engine& e, engine::Transform& parent, K::Anchor a, Vec2 pos, float size,
              const std::shared_ptr<engine::Sprite>& coin) {
  auto& icon = K::node(e, "CoinIcon", parent, a, pos, {size, size});
  K::image(icon, kWhite).sprite = coin;
}

constexpr K::Anchor kCell{{0, 1}, {0, 1}, {0.5f, 0.5f}};

Vec2 cellCentre(int index) {
  int col = index % SkinShop::kColumns, row = index / SkinShop::kColumns;
  return {kPad + SkinShop::kPitch * (static_cast<float>(col) + 0.5f),
          -(kRowGap * 0.5f + SkinShop::kPitch * (static_cast<float>(row) + 0.5f))};
}

SkinBtnCtrl& buildTile(engine::Engine& e, engine::Transform& strip, int id, const ScenePalette& p,
                       const std::shared_ptr<engine::Sprite>& lock) {
  auto& tile = K::node(e, "SkinBtn", strip, kCell, cellCentre(id), Vec2(kTile));
  // The tile's own graphic takes the taps; the button listens to it.
  K::image(tile, Color{1, 1, 1, 1}, 30, true);
  auto& btn = tile.addComponent<SkinBtnCtrl>();
  // The face on a rounded square of the player's colour, as it shows on a cube.
  auto& cube = K::node(e, "Cube", tile.transform(), K::kCenter, {0, 0}, Vec2(kTile - 22));
  K::image(cube, p.playerTeam->color(), 22);
  auto& face = K::node(e, "Face", tile.transform(), K::kCenter, {0, 0}, Vec2(kTile - 26));
  auto& faceImg = K::image(face, kWhite);
  faceImg.preserveAspect = true;
  btn.skinImg = &faceImg;

  auto& locked = K::node(e, "Lock", tile.transform(), K::kStretch, {0, 0}, {0, 0});
  // Frosted over: the face shows through faintly, the padlock in ink on top.
  K::image(locked, Color{0.93f, 0.94f, 0.97f, 0.8f}, 30);
  auto& padlock = K::node(e, "Padlock", locked.transform(), K::kCenter, {0, 0}, {64, 64});
  K::image(padlock, Color{0.32f, 0.34f, 0.45f, 1}).sprite = lock;
  btn.lockImg = engine::Ref<engine::GameObject>(locked);

  auto& on = K::node(e, "On", tile.transform(), K::kCenter, {0, 0}, Vec2(kTile + 12));
  K::image(on, kSelected, 36).borderWidth = 9;
  auto& tick = K::node(e, "Tick", on.transform(), K::kTopRight, {10, 10}, {52, 52});
  K::image(tick, kSelected, 26);
  auto& tickMark = K::node(e, "Mark", tick.transform(), K::kStretch, {0, 0}, {0, 0});
  K::text(tickMark, "\xE2\x9C\x93", 38, kWhite);  // a check mark
  btn.onImg = engine::Ref<engine::GameObject>(on);
  on.setActive(false);
  return btn;
}

void buildStrip(engine::Engine& e, engine::Transform& card, SkinPnlCtrl& ctrl, const ScenePalette& p,
                int skinCount) {
  int rows = std::max(1, (skinCount + SkinShop::kColumns - 1) / SkinShop::kColumns);
  float height = rows * SkinShop::kPitch + kRowGap;
  auto& view = K::node(e, "ScrollView", card.transform(), K::kTop, {0, -104}, {SkinShop::kViewport, height});
  K::image(view, Color{0.92f, 0.93f, 0.96f, 1}, 32, true);  // a tray; also takes drags between tiles
  auto& scroll = view.addComponent<engine::ScrollRect>();
  auto& content = K::node(e, "Content", view.transform(), {{0, 1}, {0, 1}, {0, 1}}, {0, 0},
                          {SkinShop::kViewport + kHidden, height});
  scroll.content = &engine::RectTransform::of(content);
  ctrl.scrollRect = &scroll;
  ctrl.skinBtnContainer = engine::Ref<engine::Transform>(content.transform());
  // Every cell of the grid has a slot, so the short last row reads as room in the collection.
  for (int cell = 0; cell < rows * SkinShop::kColumns; ++cell) {
    auto& slot = K::node(e, "Slot", content.transform(), kCell, cellCentre(cell), Vec2(kTile));
    K::image(slot, Color{0.86f, 0.87f, 0.91f, 1}, 30);
  }
  auto lock = padlockSprite();
  for (int id = 0; id < skinCount; ++id) buildTile(e, content.transform(), id, p, lock);
  ctrl.resetSkinBtns();
}

void buildDrawButton(engine::Engine& e, engine::Transform& card, SkinPnlCtrl& ctrl,
                     const std::shared_ptr<engine::Sprite>& coin) {
  Vec2 size{700, 200};
  K::shadow(e, card, K::kBottom, {0, 48}, size, size.y * 0.5f);
  auto& o = K::node(e, "GetSkinBtn", card, K::kBottom, {0, 48}, size);
  K::image(o, K::kAccent, size.y * 0.5f, true);
  ctrl.getSkinBtn = &o.addComponent<engine::Button>();
  // Grey in place of the orange, under the label: the price stays readable while a draw is out of reach.
  auto& shade = K::node(e, "Shade", o.transform(), K::kStretch, {0, 0}, {0, 0});
  K::image(shade, Color{0.7f, 0.71f, 0.75f, 1}, size.y * 0.5f);
  ctrl.getSkinBtnShade = engine::Ref<engine::GameObject>(shade);
  auto& label = K::node(e, "Label", o.transform(), K::kTop, {0, -22}, {640, 90});
  K::outline(K::text(label, "NEW SKIN", 72, kWhite), 3);
  auto& price = K::node(e, "Price", o.transform(), K::kBottom, {0, 22}, {260, 70});
  K::image(price, Color{0, 0, 0, 0.18f}, 35);
  coinIcon(e, price.transform(), K::kLeft, {10, 0}, 52, coin);
  auto& cost = K::node(e, "Cost", price.transform(), K::kStretch, {26, 0}, {-60, 0});
  ctrl.gachaCostText = &K::text(cost, "550", 54, kWhite);
  K::outline(*ctrl.gachaCostText, 2.5f);
}

engine::Ref<SkinPnlCtrl> buildPanel(engine::Engine& e, engine::Transform& safe, const ScenePalette& p,
                                    int skinCount) {
  auto& panel = K::node(e, "SkinPnl", safe, K::kStretch, {0, 0}, {0, 0});
  auto& ctrl = panel.addComponent<SkinPnlCtrl>();
  auto coin = CoinSprite::build();

  ctrl.backBtn = &K::button(e, "BackBtn", panel.transform(), K::kTopLeft, {28, -28}, {250, 120}, K::kButton,
                            "\xE2\x97\x80 BACK", 48);
  K::outline(*ctrl.backBtn, 3);
  auto& coins = K::node(e, "CoinBox", panel.transform(), K::kTopRight, {-28, -28}, {330, 120});
  K::image(coins, K::kPlate, 60);
  coinIcon(e, coins.transform(), K::kLeft, {16, 0}, 88, coin);
  auto& count = K::node(e, "Coins", coins.transform(), K::kStretch, {50, 0}, {-130, 0});
  ctrl.coinText = &K::text(count, "0", 64, kWhite, engine::Text::Align::MiddleRight);
  K::outline(*ctrl.coinText, 3);

  auto& heading = K::node(e, "Heading", panel.transform(), K::kTop, {0, -184}, {560, 120});
  K::image(heading, K::kPlate, 60);
  auto& title = K::node(e, "Title", heading.transform(), K::kStretch, {0, 0}, {0, 0});
  K::outline(K::text(title, "SKIN SHOP", 80, kWhite), 4);

  Vec2 cardSize{940, 760};
  K::shadow(e, panel.transform(), K::kBottom, {0, 28}, cardSize, 56);
  auto& card = K::node(e, "Card", panel.transform(), K::kBottom, {0, 28}, cardSize);
  K::image(card, Color{1, 1, 1, 1}, 56, true);  // taps on the card stop here
  auto& hint = K::node(e, "Hint", card.transform(), K::kTop, {0, -30}, {860, 56});
  K::text(hint, "TAP A FACE TO WEAR IT", 38, Color{0.45f, 0.47f, 0.56f, 1});
  buildStrip(e, card.transform(), ctrl, p, skinCount);
  buildDrawButton(e, card.transform(), ctrl, coin);
  panel.setActive(false);
  return engine::Ref<SkinPnlCtrl>(ctrl);
}

// A round stand: a flat cylinder, its top at y = 0.
std::shared_ptr<engine::Mesh> standMesh(float radius, float height) {
  auto m = std::make_shared<engine::Mesh>();
  constexpr int kSides = 48;
  auto add = [&](Vec3 pos, Vec3 n) {
    m->positions.push_back(pos);
    m->normals.push_back(n);
    m->uvs.push_back({0, 0});
    return static_cast<std::uint32_t>(m->positions.size() - 1);
  };
  std::uint32_t centre = add({0, 0, 0}, {0, 1, 0});
  for (int i = 0; i <= kSides; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / kSides;
    Vec3 dir(std::cos(a), 0, std::sin(a));
    std::uint32_t rim = add(dir * radius, {0, 1, 0});
    std::uint32_t top = add(dir * radius, dir);
    std::uint32_t bottom = add(dir * radius + Vec3(0, -height, 0), dir);
    if (i == 0) continue;
    // The previous step's three vertices sit just before these.
    std::uint32_t prevRim = rim - 3, prevTop = top - 3, prevBottom = bottom - 3;
    m->indices.insert(m->indices.end(), {centre, rim, prevRim});
    m->indices.insert(m->indices.end(), {prevTop, top, bottom, prevTop, bottom, prevBottom});
  }
  return m;
}

void displayCube(engine::Engine& e, engine::Transform& parent, const ScenePalette& p, bool master, Vec3 at) {
  auto& cube = e.createObject(master ? "Master" : "PCube", &parent);
  cube.transform().setLocalPosition(at);
  cube.addComponent<engine::MeshRenderer>(master ? p.masterCube : p.cube,
                                          master ? p.playerMaster : p.playerTeam);
  float half = (master ? 0.6f : 0.5f) * 0.5f + 0.004f;
  auto& face = e.createObject("Face", &cube.transform());
  face.transform().setLocalPosition({0, 0.02f, -half});
  face.transform().setLocalRotation(engine::eulerDegrees({0, 180, 0}));
  face.addComponent<engine::MeshRenderer>(p.facePlate, p.playerFace);
  if (master) {
    auto& crown = e.createObject("CrownFace", &cube.transform());
    crown.transform().setLocalPosition({0, 0.33f, 0});
    crown.addComponent<engine::MeshRenderer>(p.crownPlate, p.crown);
  }
}

engine::Ref<engine::GameObject> buildSkinActor(engine::Engine& e, engine::Transform& camera,
                                               const ScenePalette& p) {
  auto& actor = e.createObject("SkinActor", &camera);
  // In front of the camera, between the heading and the card, tipped back so the stand's top shows.
  actor.transform().setLocalPosition({0, 0.75f, 7.0f});
  actor.transform().setLocalRotation(engine::eulerDegrees({-25, 0, 0}));
  auto& stand = e.createObject("Stand", &actor.transform());
  stand.addComponent<Turntable>();
  auto& disc = e.createObject("Disc", &stand.transform());
  disc.addComponent<engine::MeshRenderer>(
      standMesh(1.15f, 0.14f),
      engine::Material::create({.name = "stand", .color = {0.97f, 0.96f, 0.94f, 1}}));
  displayCube(e, stand.transform(), p, true, {0, 0.3f, -0.1f});
  displayCube(e, stand.transform(), p, false, {-0.62f, 0.25f, 0.05f});
  displayCube(e, stand.transform(), p, false, {0.62f, 0.25f, 0.05f});
  displayCube(e, stand.transform(), p, false, {0, 0.25f, 0.6f});
  actor.setActive(false);
  return engine::Ref<engine::GameObject>(actor);
}
}  // namespace

SkinShop SkinShop::build(engine::Engine& e, engine::Transform& safeArea, engine::Transform& camera,
                         const ScenePalette& palette, int skinCount) {
  SkinShop shop;
  shop.panel = buildPanel(e, safeArea, palette, skinCount);
  shop.skinActor = buildSkinActor(e, camera, palette);
  return shop;
}

}  // namespace game
