#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class Adverts;
class Engine;
class GameObject;
class Text;

/// The house advert on the screen: a full-screen canvas above every other, drawn by our own code from
/// UI widgets, with a close button that counts down. Built on first use, hidden between adverts, kept
/// across scene loads.
class AdOverlay {
 public:
  AdOverlay(Engine& engine, Adverts& adverts) : engine_(engine), adverts_(adverts) {}

  /// Shows the house advert picked by the advert's number.
  void open(std::uint64_t advert);
  void setCountdown(float secondsLeft);
  void close();
  /// The overlay's root, none before the first advert.
  GameObject* root() const { return root_.get(); }

 private:
  void build();

  Engine& engine_;
  Adverts& adverts_;
  Ref<GameObject> root_;
  Ref<GameObject> cubesCard_;
  Ref<GameObject> playAgainCard_;
  Ref<Text> closeLabel_;
  int shownSeconds_ = -1;
};

}  // namespace engine
