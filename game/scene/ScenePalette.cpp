/*
 * Fills a palette in three passes: materials, then meshes, then a hand-over of both to the
 * renderer. Team, master and confetti materials draw on one colour table, so a change there
 * recolours them together. The hand-over has to come last, because it visits just the slots and
 * list entries that exist by then.
 */
#include "game/scene/ScenePalette.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "game/scene/GroundLogo.h"

namespace game {

namespace {
using engine::Color;

// Okabe-Ito, apart for colour-blind eyes too: vermillion for the player (the most saturated), then
// sky blue, bluish green, yellow, blue, reddish purple, and orange last, so the first enemy a player
// meets and the scoreboard's second row are never the near-twin of the player's own.
const Color kTeamColors[7] = {
    {0.9f, 0.33f, 0.0f, 1},  {0.34f, 0.71f, 0.91f, 1}, {0.0f, 0.62f, 0.45f, 1}, {0.94f, 0.89f, 0.26f, 1},
    {0.16f, 0.5f, 0.82f, 1}, {0.8f, 0.47f, 0.65f, 1},  {0.9f, 0.62f, 0.0f, 1},
};

// Scales the three colour channels and leaves alpha alone: at 0.72 the player's 0.9, 0.33, 0
// becomes about 0.65, 0.24, 0 and stays opaque.
Color darker(Color c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Resizes the vertices in place, so it relies on each call to Mesh::cube giving a mesh of its own;
// the sizes below would otherwise multiply into each other.
std::shared_ptr<engine::Mesh> scaledCube(engine::Vec3 size) {
  auto m = engine::Mesh::cube();
  for (auto& p : m->positions) p *= size;
  return m;
}

// One 5 x 5 unit tile of the floor: pale sand with a faint line along two edges.
std::shared_ptr<engine::Texture2D> floorTile() {
  const int n = 64;
  engine::Bitmap img(n, n, Color{0.96f, 0.93f, 0.86f, 1});
  for (int i = 0; i < n; ++i)
    for (int w = 0; w < 2; ++w) {
      // Two of 64 pixels make a line about 0.16 units wide. Only the low edges are drawn: under
      // Repeat the next tile supplies the other side, and lines on all four edges would double at
      // each seam.
      img.setPixel(i, w, Color{0.9f, 0.86f, 0.79f, 1});
      img.setPixel(w, i, Color{0.9f, 0.86f, 0.79f, 1});
    }
  return engine::Texture2D::create(std::move(img),
                                   {.filter = engine::FilterMode::Linear, .wrap = engine::WrapMode::Repeat});
}

std::shared_ptr<engine::Material> mat(const char* name, Color c) {
  return engine::Material::create({.name = name, .color = c});
}

std::shared_ptr<engine::Material> faceMat(const char* name) {
  return engine::Material::create({.name = name, .color = {1, 1, 1, 1}, .transparent = true, .unlit = true});
}
}  // namespace

// Out-of-range indexes take the nearest end: -1 gives the player's colour, 9 the last enemy's.
engine::Color ScenePalette::teamColor(int index) {
  return kTeamColors[std::clamp(index, 0, 6)];
}

ScenePalette ScenePalette::create(engine::Engine& keeper) {
  ScenePalette p;
  p.mob = mat("mob", Color{0.86f, 0.87f, 0.89f, 1});
  p.playerTeam = mat("p_Team", kTeamColors[0]);
  p.playerMaster = mat("p_Master", darker(kTeamColors[0], 0.72f));
  p.playerFace = faceMat("p_Face");
  for (int i = 0; i < kEnemyTeams; ++i) {
    std::string n = "e" + std::to_string(i);
    // Entry 0 of the table is the player's, so enemy i takes i + 1; six enemy teams use up entries
    // 1 to 6.
    p.enemyTeam.push_back(mat((n + "_Team").c_str(), kTeamColors[i + 1]));
    p.enemyMaster.push_back(mat((n + "_Master").c_str(), darker(kTeamColors[i + 1], 0.72f)));
    p.enemyFace.push_back(faceMat((n + "_Face").c_str()));
  }
  p.crown = mat("crown", Color{1.0f, 0.82f, 0.2f, 1});
  p.wall = engine::Material::create(
      {.name = "wall", .color = {1.0f, 0.2f, 0.55f, 0.6f}, .transparent = true, .unlit = true});
  // Twenty repeats of a 5 unit tile span 100 units a side; a floor of another size needs another
  // count to keep that tile size.
  p.floor = engine::Material::create(
      {.name = "floor", .color = {1, 1, 1, 1}, .mainTexture = floorTile(), .textureScale = {20, 20}});
  p.rim = mat("rim", Color{0.42f, 0.4f, 0.38f, 1});
  p.logo = engine::Material::create({.name = "logo",
                                     .color = {1, 1, 1, 1},
                                     .mainTexture = GroundLogo::build(),
                                     .transparent = true,
                                     .unlit = true});
  for (int i = 0; i < 7; ++i)
    p.confetti.push_back(
        engine::Material::create({.name = "confetti", .color = kTeamColors[i], .unlit = true}));

  p.cube = scaledCube(engine::Vec3(0.5f));
  p.masterCube = scaledCube(engine::Vec3(0.6f));
  p.facePlate = engine::Mesh::quad();
  for (auto& v : p.facePlate->positions) v *= 0.47f;
  // At 0.06 thick and centred at 0.33 by the cube builders, the plate starts at 0.30, exactly the
  // top of the 0.6 master cube.
  p.crownPlate = scaledCube({0.34f, 0.06f, 0.34f});
  p.unitCube = engine::Mesh::cube();

  engine::Renderer& r = keeper.system<engine::Renderer>();
  // Each slot gives up its own pointer and takes back the one the renderer returns, so copies of
  // the palette must be made after this. The generic parameter lets one lambda serve materials and
  // meshes.
  auto keep = [&r](auto& asset) { asset = r.keep(std::move(asset)); };
  p.forEachMaterial(keep);
  p.forEachMesh(keep);
  return p;
}

}  // namespace game
