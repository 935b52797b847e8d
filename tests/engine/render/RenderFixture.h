#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "support/SceneFixture.h"

namespace testing_support {

/// A headless scene with helpers to place cameras and cubes.
struct RenderScene : SceneFixture {
  engine::Camera& camera(engine::Vec3 position, engine::Vec3 lookAt, engine::CameraSettings settings = {}) {
    auto& o = object("camera");
    o.transform().setPosition(position);
    o.transform().setRotation(glm::quatLookAtLH(glm::normalize(lookAt - position), engine::Vec3(0, 1, 0)));
    return o.addComponent<engine::Camera>(settings);
  }
  engine::MeshRenderer& cube(engine::Vec3 position, std::shared_ptr<engine::Material> material = nullptr,
                             engine::Vec3 scale = engine::Vec3(1.0f)) {
    auto& o = object("cube");
    o.transform().setPosition(position);
    o.transform().setLocalScale(scale);
    return o.addComponent<engine::MeshRenderer>(nullptr, std::move(material));
  }
  engine::Renderer& renderer() { return engine.system<engine::Renderer>(); }
};

/// The same with an offscreen GPU context of a device profile's size (no multisampling, so edges are
/// exact). Tests call SKIP_WITHOUT_GPU first.
struct GpuScene : RenderScene {
  explicit GpuScene(std::string device = "phone") {
    window = &engine.system<engine::Window>();
    ok = window->open({.device = std::move(device), .visible = false, .samples = 0});
  }
  /// One frame, then its pixels.
  engine::Bitmap render() {
    frame();
    return window->readPixels();
  }
  engine::Window* window = nullptr;
  bool ok = false;
};

}  // namespace testing_support

#define SKIP_WITHOUT_GPU(fx)                                                             \
  do {                                                                                   \
    if (!(fx).ok) GTEST_SKIP() << "no GL context can be made: " << (fx).window->error(); \
  } while (0)
