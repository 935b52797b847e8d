#include "game/scene/ScoreRowLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/services/CircleOutline.h"

namespace game {

namespace {
// Below this relative luminance a name drowns in the row's dark plate.
constexpr float kDarkLuminance = 0.5f;
const engine::Color kDarkRim{0.05f, 0.05f, 0.08f, 0.85f};
const engine::Color kLightRim{0.97f, 0.97f, 1.0f, 0.9f};
}  // namespace

void ScoreRowLook::lateUpdate() {
  if (!label) return;
  engine::Color c = label->color;
  float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  if (rim) rim->m_EffectColor = luminance < kDarkLuminance ? kLightRim : kDarkRim;
  // Only the player's row is drawn with a pure white name.
  bool player = c.r >= 1.0f && c.g >= 1.0f && c.b >= 1.0f;
  if (frame) frame->setActive(player);
  float s = player ? kPlayerScale : 1.0f;
  transform().setLocalScale({s, s, 1});
}

}  // namespace game
