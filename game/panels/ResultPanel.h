#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/timing/TweenHandle.h"

namespace engine {
class Button;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

/// The code the win and the loss panel share: their fields, the banking of the match's coins, the
/// count-up of the balance with its coin flight, and the way back to the title. The two differ only in
/// the timing row their kind picks from one table.
class ResultPanel : public engine::Component {
 public:
  enum class Kind { Win, Loss };

  engine::Ref<engine::Button> backToTitleBtn;
  engine::Ref<engine::Transform> coinBG;
  engine::Ref<engine::Transform> coinIcon;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> earnedCoinText;
  engine::Ref<engine::Transform> coinFxContainer;
  std::vector<engine::Ref<engine::Transform>> coinFx;
  /// The match in short: the place among the teams, the kills, and on a loss who crushed the player's
  /// master, on a plate in that team's colour (hidden when no team did).
  engine::Ref<engine::Text> rankText;
  engine::Ref<engine::Text> killsText;
  engine::Ref<engine::Text> crushedByText;
  engine::Ref<engine::Image> crushedByPlate;

  void start() override;
  /// Banks the match's coins, starts the animation and shows the panel.
  void showPnl();
  /// Hides the panel; its running tweens finish unseen.
  void hidePnl();

 protected:
  explicit ResultPanel(Kind kind) : Component(Callbacks::StartOnly), kind_(kind) {}

 private:
  struct Timing;
  static const Timing& timingOf(Kind kind);

  void showSummary();
  void stopPreviousShowing();
  void startCountUp(const Timing& timing, int from, int to);
  void startCoinFlight(const Timing& timing);

  Kind kind_;
  /// The balance on show; the count-up writes into it.
  int displayedCoinNum_ = 0;
  engine::TweenHandle countUp_;
  std::vector<engine::TweenHandle> coinFlights_;
  /// Where coinBG rests, so a punch cut short by a new showing does not leave the box off its place.
  engine::Vec3 coinBGRest_{0.0f};
  bool coinBGRestKnown_ = false;
};

}  // namespace game
