/*
 * Builds a self-running show scene: a walled floor with scattered mobs, seven teams, a flying mob
 * and a camera. buildDemoScene() creates everything once, and afterwards two small components move
 * things each frame. The lead team's root carries its members, the particle burst and the camera
 * rig as children, so moving that one transform moves them all. Placement draws from the engine's
 * random generator in sequence, so an added or reordered draw shifts whatever is placed after it.
 */
#include "app/DemoScene.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace app {

using namespace engine;

namespace {

// The lead team circles the arena; a burst goes off at it every so often.
struct DemoCircler : Component {
  float radius = 6.0f;
  // At this speed a lap takes about 18 seconds (6.283 / 0.35).
  float speed = 0.35f;  // radians per second
  float phase = 0.0f;
  // Set by buildDemoScene() after the component is added. While it is empty the countdown runs on
  // below zero, and no burst is played.
  Ref<ParticleSystem> burst;
  float nextBurst = 0.6f;
  void update() override {
    float dt = engine().time().deltaTime();
    phase += speed * dt;
    // The circle is centred on z = 2: with radius 6 it starts at (0, 0, -4) and reaches (6, 0, 2)
    // after a quarter turn.
    transform().setPosition({radius * std::sin(phase), 0.0f, -radius * std::cos(phase) + 2.0f});
    transform().setRotation(eulerDegrees({0.0f, glm::degrees(phase) + 90.0f, 0.0f}));
    nextBurst -= dt;
    if (nextBurst <= 0.0f && burst) {
      burst->play();
      nextBurst = 1.5f;
    }
  }
};

// A sky mob: bobs over the floor, leaving a trail.
struct DemoFlyer : Component {
  Vec3 centre{0.0f};
  float t = 0.0f;
  void update() override {
    t += engine().time().deltaTime();
    // Circles the centre at radius 3 while the height swings between 1.5 and 3.5 above it. The
    // position is absolute, so the one given at creation lasts only until the first update.
    transform().setPosition(
        centre + Vec3(3.0f * std::cos(t * 1.3f), 2.5f + std::sin(t * 2.1f), 3.0f * std::sin(t * 1.3f)));
  }
};

// Takes 0xRRGGBB and returns an opaque colour: 0xe69f00 becomes about (0.90, 0.62, 0).
Color hex(unsigned rgb) {
  return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
          1.0f};
}

std::shared_ptr<Texture2D> gridCell() {
  // One 5x5-unit cell: pale sand with a faint line along two edges, tiled over the floor.
  const int n = 64;
  Bitmap cell(n, n, hex(0xefe6d2));
  for (int i = 0; i < n; ++i)
    for (int w = 0; w < 2; ++w) {
      // Two edges are enough, because the neighbouring tile supplies the line on the other two.
      // Two of 64 pixels make a line about 0.16 units wide on a 5-unit cell.
      cell.setPixel(i, w, hex(0xd9ccb0));
      cell.setPixel(w, i, hex(0xd9ccb0));
    }
  return Texture2D::create(std::move(cell), {.filter = FilterMode::Linear, .wrap = WrapMode::Repeat});
}

// Position and scale are local to the parent, or world values without one. The material is shared,
// so boxes given the same one also change together.
GameObject& box(Engine& eng, const char* name, Vec3 position, Vec3 scale, std::shared_ptr<Material> material,
                Transform* parent = nullptr) {
  GameObject& o = eng.createObject(name, parent);
  o.transform().setLocalPosition(position);
  o.transform().setLocalScale(scale);
  o.addComponent<MeshRenderer>(nullptr, std::move(material));
  return o;
}

void team(Engine& eng, Transform& root, Color color, int count, Random& random) {
  auto body = Material::create({.name = "team", .color = color});
  Color dark{color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1.0f};
  box(eng, "master", {0, 0.35f, 0}, Vec3(0.7f), Material::create({.name = "master", .color = dark}), &root);
  for (int i = 0; i < count; ++i) {
    // The disc's radius grows with the square root of the count, which keeps the crowding similar:
    // about 1.14 for 9 members and 1.48 for 24. Nothing keeps members apart, so they may overlap.
    Vec2 p = random.insideUnitCircle() * (0.6f + 0.18f * std::sqrt(float(count)));
    box(eng, "member", {p.x, 0.25f, p.y}, Vec3(0.5f), body, &root);
  }
}

}  // namespace

void buildDemoScene(Engine& eng) {
  Random& random = eng.random();
  const float halfW = 15.0f, halfD = 20.0f;

  // The rim's top lies at -0.05, just under the floor's top at 0. At equal heights the two
  // surfaces would share a plane and flicker.
  box(eng, "rim", {0, -0.55f, 0}, {4 * halfW, 1, 4 * halfD},
      Material::create({.name = "rim", .color = hex(0x8f8673)}));
  // The scale gives 6 by 8 repeats over the 30 by 40 floor, which keeps the grid cells square.
  auto floor = Material::create({.name = "floor",
                                 .color = hex(0xffffff),
                                 .mainTexture = gridCell(),
                                 .textureScale = {2 * halfW / 5, 2 * halfD / 5}});
  box(eng, "floor", {0, -0.5f, 0}, {2 * halfW, 1, 2 * halfD}, floor);

  auto wall = Material::create({.name = "wall", .color = {1.0f, 0.25f, 0.6f, 0.6f}, .transparent = true});
  box(eng, "wall", {0, 0.5f, halfD}, {2 * halfW, 1, 0.4f}, wall);
  box(eng, "wall", {0, 0.5f, -halfD}, {2 * halfW, 1, 0.4f}, wall);
  box(eng, "wall", {halfW, 0.5f, 0}, {0.4f, 1, 2 * halfD}, wall);
  box(eng, "wall", {-halfW, 0.5f, 0}, {0.4f, 1, 2 * halfD}, wall);

  auto mob = Material::create({.name = "mob", .color = hex(0xd4d4d4)});
  for (int i = 0; i < 160; ++i) {
    // The one-unit margin keeps mobs out of the walls, whose inner faces are 0.2 inside the edge.
    // A cube looks the same after a quarter turn, so angles up to 90 degrees cover every
    // orientation.
    Vec3 p(random.range(-halfW + 1, halfW - 1), 0.25f, random.range(-halfD + 1, halfD - 1));
    box(eng, "mob", p, Vec3(0.5f), mob)
        .transform()
        .setLocalRotation(eulerDegrees({0, random.range(0.0f, 90.0f), 0}));
  }

  // Okabe-Ito hues: orange leads, the others wait around the arena.
  const unsigned hues[] = {0xe69f00, 0x56b4e9, 0x009e73, 0xf0e442, 0x0072b2, 0xd55e00, 0xcc79a7};
  GameObject& lead = eng.createObject("lead team");
  team(eng, lead.transform(), hex(hues[0]), 24, random);
  // Index 0 went to the lead, so the bound must match the seven hues. The six teams stand 60
  // degrees apart on an ellipse, with 9 to 24 members; team 3 is at (0, 0, -13).
  for (int i = 1; i < 7; ++i) {
    float a = float(i) * 6.2831853f / 6.0f;
    GameObject& other = eng.createObject("team");
    other.transform().setPosition({10.0f * std::sin(a), 0, 13.0f * std::cos(a)});
    team(eng, other.transform(), hex(hues[i]), 6 + 3 * i, random);
  }

  GameObject& burst = eng.createObject("burst", &lead.transform());
  burst.transform().setLocalPosition({0, 0.6f, 0});
  auto& ps = burst.addComponent<ParticleSystem>(ParticleSettings{.burstCount = 24, .startSpeed = 5.0f});
  burst.addComponent<ParticleSystemRenderer>(
      ParticleRendererSettings{.material = Material::create({.color = hex(hues[0])})});

  auto& circler = lead.addComponent<DemoCircler>();
  circler.burst = ps;

  GameObject& flyer = box(eng, "sky mob", {0, 3, 0}, Vec3(0.5f), mob);
  flyer.addComponent<DemoFlyer>().centre = {2, 0, 6};
  flyer.addComponent<TrailRenderer>(TrailSettings{.time = 0.5f, .width = 0.35f});

  // The rig rides with the lead team, behind and above it, looking down at 56 degrees.
  GameObject& rig = eng.createObject("camera rig", &lead.transform());
  // From 13 up and 9 back, a 56-degree pitch meets the ground about 8.8 units ahead, almost
  // exactly at the lead team.
  rig.transform().setLocalPosition({0, 13.0f, -9.0f});
  rig.transform().setLocalRotation(eulerDegrees({56, 0, 0}));
  // The camera has no parent, so the lead's motion reaches it only through CameraFollow and the
  // rig it is given.
  GameObject& cam = eng.createObject("Main Camera");
  cam.addComponent<Camera>(CameraSettings{.fieldOfView = 60, .backgroundColor = hex(0x5d5648)});
  cam.addComponent<CameraFollow>(CameraFollowSettings{.positionSharpness = 3, .rotationSharpness = 3})
      .setRig(&rig.transform(), true);
}

}  // namespace app
