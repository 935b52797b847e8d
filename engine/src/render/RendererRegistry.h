#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

/// How the render components join and leave the renderer's lists of enabled ones, from their enable
/// and disable hooks. Each keeps its index (slot) in its list for a constant-time removal; the
/// member pointer names that slot, which only its own class can take.
class RendererRegistry {
 public:
  template <class T>
  static void add(Renderer& r, T& item, std::int64_t T::*slot) {
    auto& list = listOf<T>(r);
    if (item.*slot >= 0) return;
    item.*slot = std::int64_t(list.size());
    list.emplace_back(item);
  }
  template <class T>
  static void remove(Renderer& r, T& item, std::int64_t T::*slot) {
    auto& list = listOf<T>(r);
    if (item.*slot < 0) return;
    auto i = std::size_t(item.*slot);
    item.*slot = -1;
    if (i + 1 != list.size()) {
      list[i] = list.back();
      if (T* moved = list[i].get()) moved->*slot = std::int64_t(i);
    }
    list.pop_back();
  }

  // Mesh renderers have an entry of their own in the cull walk's array.
  static void addMesh(Renderer& r, MeshRenderer& renderer) { r.addMesh(renderer); }
  static void removeMesh(Renderer& r, MeshRenderer& renderer) { r.removeMesh(renderer); }
  static void meshChanged(Renderer& r, MeshRenderer& renderer) { r.meshChanged(renderer); }
  static bool visible(const Renderer& r, std::int64_t slot) { return r.culled_[std::size_t(slot)].visible; }
  static const Bounds& box(const Renderer& r, std::int64_t slot) { return r.culled_[std::size_t(slot)].box; }

 private:
  template <class T>
  static std::vector<Ref<T>>& listOf(Renderer& r) {
    if constexpr (std::is_same_v<T, Camera>)
      return r.cameras_;
    else if constexpr (std::is_same_v<T, CameraFollow>)
      return r.followers_;
    else if constexpr (std::is_same_v<T, TrailRenderer>)
      return r.trails_;
    else
      return r.particleSystems_;
  }
};

}  // namespace engine
