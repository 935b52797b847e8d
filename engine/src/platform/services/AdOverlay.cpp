/*
 * Builds and drives the full-screen panel that shows one of two house adverts. The widget tree is
 * made on the first open, and later adverts reuse it by switching its root and cards active or
 * inactive. A press is not settled here: the card and the close button pass it to Adverts, which
 * ends the advert and then calls close on this object. Adverts also supplies the countdown, once
 * right after open and then on each input pass while the advert is up.
 */
#include "platform/services/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/platform/services/Adverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
constexpr int kAboveEverything = 1000000;
const Color kVeil{0.02f, 0.03f, 0.06f, 0.92f};
const Color kCard{0.97f, 0.96f, 0.93f, 1.0f};
const Color kInk{0.10f, 0.11f, 0.16f, 1.0f};
const Color kCall{1.0f, 0.42f, 0.21f, 1.0f};
const Color kCloseBg{0.0f, 0.0f, 0.0f, 0.6f};
// The team colours of the game's own cubes.
const Color kCubes[] = {{0.16f, 0.62f, 0.96f, 1}, {0.95f, 0.30f, 0.32f, 1}, {0.99f, 0.78f, 0.20f, 1},
                        {0.36f, 0.80f, 0.42f, 1}, {0.66f, 0.42f, 0.93f, 1}, {0.98f, 0.55f, 0.80f, 1}};

// Equal anchors pin the node to one point of the parent and make size its own size. Anchors of 0
// and 1 stretch it over the parent, and size is then added to the parent's, which is why the veil
// passes zero.
GameObject& node(Engine& e, const char* name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                 Vec2 size) {
  GameObject& o = e.createObject(name, &parent);
  o.setLayer(Layers::kUI);
  auto& rt = RectTransform::of(o);
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = Vec2(0.5f);
  rt.sizeDelta = size;
  rt.setAnchoredPosition(pos);
  return o;
}

GameObject& centred(Engine& e, const char* name, Transform& parent, Vec2 pos, Vec2 size) {
  return node(e, name, parent, Vec2(0.5f), Vec2(0.5f), pos, size);
}

// Pass raycast as false for decoration, so that a press on it reaches the button image behind.
Image& fill(GameObject& o, Color c, float radius, bool raycast) {
  auto& img = o.addComponent<Image>();
  img.color = c;
  img.cornerRadius = radius;
  img.raycastTarget = raycast;
  return img;
}

Text& label(GameObject& o, const std::string& s, float size, Color c) {
  auto& t = o.addComponent<Text>();
  t.setText(s);
  t.fontSize = size;
  t.color = c;
  t.raycastTarget = false;
  return t;
}

// A cube seen from above at a slant: a top face over a darker front face.
void cube(Engine& e, Transform& parent, Vec2 pos, float side, Color c) {
  // The front keeps 70% of each channel, so a red of 0.95 becomes 0.665.
  Color front{c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1.0f};
  // The front is created first so that the top covers part of it. With side 200 the front spans y
  // -140 to 60 and the top -60 to 100, leaving a dark strip 80 high.
  fill(centred(e, "CubeFront", parent, pos + Vec2(0, -side * 0.2f), Vec2(side)), front, side * 0.12f, false);
  fill(centred(e, "CubeTop", parent, pos + Vec2(0, side * 0.1f), Vec2(side, side * 0.8f)), c, side * 0.12f,
       false);
}
}  // namespace

// Siblings created later lie over earlier ones, so the order must stay veil, cards, close button.
// Both cards are made here, and open decides which is active.
void AdOverlay::build() {
  GameObject& root = engine_.createObject("AdvertOverlay");
  root.keepAcrossLoads();
  root.setLayer(Layers::kUI);
  Canvas::Settings settings;
  settings.sortOrder = kAboveEverything;
  root.addComponent<Canvas>(settings);
  RectTransform::of(root);
  root_ = Ref<GameObject>(root);

  // The veil takes every touch, so nothing beneath the advert can be pressed.
  auto& veil = node(engine_, "Veil", root.transform(), Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  fill(veil, kVeil, 0, true);

  // A house advert: a card that takes the press, its title, a picture between the title and a line
  // under it, and the call to action at the foot.
  struct Words {
    const char* title;
    float titleY, titleHeight, titleSize;
    const char* line;
    float lineY, lineSize;
    const char* call;
  };
  // Positions are measured from the card's centre, so y runs from -640 to 640. The picture
  // callback receives the card's transform and adds its widgets there.
  auto makeCard = [&](const char* name, const Words& words, auto&& picture) -> GameObject& {
    auto& card = centred(engine_, name, root.transform(), Vec2(0, -20), Vec2(860, 1280));
    fill(card, kCard, 48, true);
    card.addComponent<Button>().onClick().subscribe([this](const Unit&) { adverts_.pressAdvert(); });
    label(centred(engine_, "Sponsored", card.transform(), Vec2(0, 590), Vec2(700, 50)), "Ad", 30, kInk);
    label(centred(engine_, "Title", card.transform(), Vec2(0, words.titleY), Vec2(780, words.titleHeight)),
          words.title, words.titleSize, kInk);
    picture(card.transform());
    label(centred(engine_, "Line", card.transform(), Vec2(0, words.lineY), Vec2(780, 120)), words.line,
          words.lineSize, kInk);
    auto& call = centred(engine_, "Call", card.transform(), Vec2(0, -500), Vec2(560, 140));
    // The call takes no touches itself: the whole card is one button. A radius of 70, half the
    // height, rounds the ends fully.
    fill(call, kCall, 70, false);
    label(centred(engine_, "Label", call.transform(), Vec2(0), Vec2(560, 140)), words.call, 64,
          Color{1, 1, 1, 1});
    return card;
  };

  // House advert one: the game's own swarm of cubes.
  cubesCard_ = Ref<GameObject>(
      makeCard("CubesCard",
               {.title = "CUBESWARM",
                .titleY = 440,
                .titleHeight = 140,
                .titleSize = 96,
                .line = "Gather the biggest swarm in the arena",
                .lineY = -340,
                .lineSize = 48,
                .call = "PLAY FREE"},
               [&](Transform& card) {
                 // Row r holds r + 1 cubes, so the four rows form a triangle of ten with its tip
                 // at the top.
                 for (int row = 0; row < 4; ++row)
                   for (int col = 0; col <= row; ++col) {
                     float side = 110.0f;
                     // Subtracting half the row number centres each row on x = 0: row 3 gives
                     // -1.5, -0.5, 0.5 and 1.5 steps of 126.5.
                     Vec2 pos((static_cast<float>(col) - static_cast<float>(row) * 0.5f) * side * 1.15f,
                              180.0f - static_cast<float>(row) * side * 0.95f);
                     // Row 3 takes colours 3, 4, 5 and 0; neighbours in a row always differ.
                     cube(engine_, card, pos, side, kCubes[(row * 3 + col) % 6]);
                   }
               }));

  // House advert two: a "play again" card.
  playAgainCard_ = Ref<GameObject>(makeCard("PlayAgainCard",
                                            {.title = "One more\nmatch?",
                                             .titleY = 380,
                                             .titleHeight = 300,
                                             .titleSize = 120,
                                             .line = "The walls are closing in. Can you outlast six teams?",
                                             .lineY = -300,
                                             .lineSize = 46,
                                             .call = "PLAY AGAIN"},
                                            [&](Transform& card) {
                                              cube(engine_, card, Vec2(-150, 20), 200, kCubes[0]);
                                              cube(engine_, card, Vec2(150, 20), 200, kCubes[1]);
                                            }));

  // Offsets count from the top right corner, so the button stays 35 units from the right edge at
  // any canvas size.
  auto& close =
      node(engine_, "CloseButton", root.transform(), Vec2(1, 1), Vec2(1, 1), Vec2(-90, -150), Vec2(110, 110));
  fill(close, kCloseBg, 55, true);
  // The button is live during the countdown too; pressClose turns the press down until the time is
  // up.
  close.addComponent<Button>().onClick().subscribe([this](const Unit&) { adverts_.pressClose(); });
  closeLabel_ = Ref<Text>(label(centred(engine_, "Label", close.transform(), Vec2(0), Vec2(110, 110)), "", 56,
                                Color{1, 1, 1, 1}));
}

void AdOverlay::open(std::uint64_t advert) {
  if (!root_) build();
  bool cubes = advert % 2 == 1;
  cubesCard_->setActive(cubes);
  playAgainCard_->setActive(!cubes);
  // No count of zero or more equals -1, so the next setCountdown writes the label afresh.
  shownSeconds_ = -1;
  root_->setActive(true);
}

// Rounding up keeps a number on the button while any time is left: 4.2 shows 5 and 0.3 shows 1.
// The closing mark therefore appears only at zero, when pressClose starts to accept. The text is
// set only when the whole second changes, and before build there is no label to set.
void AdOverlay::setCountdown(float secondsLeft) {
  if (!closeLabel_) return;
  int seconds = static_cast<int>(std::ceil(secondsLeft));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  closeLabel_->setText(seconds > 0 ? std::to_string(seconds) : "\xc3\x97");
}

void AdOverlay::close() {
  if (root_) root_->setActive(false);
}

}  // namespace engine
