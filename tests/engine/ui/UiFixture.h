#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "support/SceneFixture.h"

namespace testing_support {

/// A headless scene with one 1080 x 1920 reference canvas on a screen of the given size.
struct UiFixture : SceneFixture {
  explicit UiFixture(int width = 1080, int height = 1920) {
    engine.system<engine::Screen>().setSize(width, height);
    canvasObject = &object("Canvas");
    canvas = &canvasObject->addComponent<engine::Canvas>();
  }

  engine::Input& input() { return engine.system<engine::Input>(); }
  engine::UISystem& ui() { return engine.system<engine::UISystem>(); }

  /// A UI object under parent (the canvas by default) with a centred rectangle.
  engine::RectTransform& rect(std::string name, engine::Vec2 size, engine::Vec2 position = {0, 0},
                              engine::GameObject* parent = nullptr) {
    auto& o = object(std::move(name), &(parent ? parent : canvasObject)->transform());
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.sizeDelta = size;
    rt.setAnchoredPosition(position);
    return rt;
  }

  void tap(engine::Vec2 pixel, int id = 0) {
    input().pointerDown(id, pixel);
    input().pointerUp(id, pixel);
    frame();
  }

  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
};

}  // namespace testing_support
