#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Transform;
}  // namespace engine

/// Small builders for the scene's UI: rectangles on the UI layer, rounded images, labels, soft drop
/// shadows and rounded buttons, in canvas units.
namespace game {
class CircleOutline;
}

namespace game::uikit {

struct Anchor {
  engine::Vec2 min, max, pivot;
};
inline const Anchor kCenter{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
inline const Anchor kTop{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
inline const Anchor kTopLeft{{0, 1}, {0, 1}, {0, 1}};
inline const Anchor kTopRight{{1, 1}, {1, 1}, {1, 1}};
inline const Anchor kBottom{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
inline const Anchor kLeft{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
inline const Anchor kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}};

// The colours the panels share: the main call to action, the secondary buttons, plates for labels
// over the bright floor.
inline const engine::Color kAccent{1.0f, 0.42f, 0.21f, 1};
inline const engine::Color kButton{0.16f, 0.62f, 0.96f, 1};
inline const engine::Color kWhite{1, 1, 1, 1};
inline const engine::Color kPlate{0.08f, 0.09f, 0.12f, 0.55f};

engine::GameObject& node(engine::Engine& e, const char* name, engine::Transform& parent, Anchor a,
                         engine::Vec2 pos, engine::Vec2 size);
engine::Image& image(engine::GameObject& o, engine::Color c, float radius = 0, bool raycast = false);
/// A soft shadow a little below a rounded card of this place and size; add it before the card.
void shadow(engine::Engine& e, engine::Transform& parent, Anchor a, engine::Vec2 pos, engine::Vec2 size,
            float radius);
engine::Text& text(engine::GameObject& o, const std::string& s, float size, engine::Color c,
                   engine::Text::Align align = engine::Text::Align::MiddleCenter);
/// A dark outline of this width in canvas units around a label, so light text reads over the bright
/// floor and over coloured plates alike.
CircleOutline& outline(engine::Text& t, float width);
/// The same around a button's label.
CircleOutline& outline(engine::Button& b, float width);
/// A pill-shaped button with a shadow and a white label.
engine::Button& button(engine::Engine& e, const char* name, engine::Transform& parent, Anchor a,
                       engine::Vec2 pos, engine::Vec2 size, engine::Color c, const std::string& label,
                       float labelSize);

}  // namespace game::uikit
