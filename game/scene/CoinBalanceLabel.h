#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace game {

/// The coin balance on the title, beside a coin: follows the progress store's balance whenever it
/// changes (a banked match, a draw, a reset from the settings).
class CoinBalanceLabel : public engine::Component {
 public:
  engine::Ref<engine::Text> label;

  void lateUpdate() override;

 private:
  std::optional<int> shown_;
};

}  // namespace game
