#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct MaterialSettings {
  std::string name{};
  Color color{};
  /// None: plain colour.
  std::shared_ptr<Texture2D> mainTexture{};
  /// Tiling of the main texture across each face.
  Vec2 textureScale{1.0f, 1.0f};
  /// Blended with the colour's and texture's alpha, drawn after the opaque scene, far to near.
  bool transparent = false;
  /// The colour as it is, without sun or ambient.
  bool unlit = false;
  /// Both sides of each triangle drawn (quads seen from behind, planes).
  bool doubleSided = false;
};

/// How a surface looks. Shared between renderers (std::shared_ptr): a change shows on every user from
/// the next drawn frame. Each distinct material is one draw call per mesh.
class Material {
 public:
  explicit Material(MaterialSettings settings = {}) : s_(std::move(settings)) {}
  static std::shared_ptr<Material> create(MaterialSettings settings = {}) {
    return std::make_shared<Material>(std::move(settings));
  }

  const std::string& name() const { return s_.name; }
  Color color() const { return s_.color; }
  void setColor(Color color) { s_.color = color; }
  const std::shared_ptr<Texture2D>& mainTexture() const { return s_.mainTexture; }
  void setMainTexture(std::shared_ptr<Texture2D> texture) { s_.mainTexture = std::move(texture); }
  Vec2 textureScale() const { return s_.textureScale; }
  void setTextureScale(Vec2 scale) { s_.textureScale = scale; }
  bool transparent() const { return s_.transparent; }
  void setTransparent(bool transparent) { s_.transparent = transparent; }
  bool unlit() const { return s_.unlit; }
  void setUnlit(bool unlit) { s_.unlit = unlit; }
  bool doubleSided() const { return s_.doubleSided; }
  void setDoubleSided(bool doubleSided) { s_.doubleSided = doubleSided; }

 private:
  MaterialSettings s_;
};

}  // namespace engine
