/*
 * Passes the given material to the particle renderer, if one is set.
 */
#include "game/match/MobFxCtrl.h"

#include "engine/render/ParticleSystemRenderer.h"

namespace game {

void MobFxCtrl::setMesh(std::shared_ptr<engine::Material> mat) {
  if (psr) psr->setMaterial(std::move(mat));
}

}  // namespace game
