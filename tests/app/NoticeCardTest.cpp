/*
 * Shows a notice card over an engine fixture and checks its text and the two ways it closes: a
 * tap, or its time running out.
 */
#include <gtest/gtest.h>

#include "app/NoticeCard.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace {

bool cardShown(engine::Engine& eng) {
  return eng.findObject("NoticeCard") != nullptr;
}

}  // namespace

TEST(NoticeCard, StaysOverTheGameUntilTappedOrItsTimeIsUp) {
  struct Case {
    const char* name;
    bool tap;
    double seconds;  // of play after it appears
    bool shown;
  };
  // The two untouched cases put the closing time between 11.5 and 12.5 seconds. The tapped case
  // waits just 0.1 seconds, so time cannot be what closed the card.
  const Case cases[] = {
      {"read for a while", false, 11.5, true},
      {"left alone", false, 12.5, false},
      {"tapped on the card", true, 0.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::UiFixture fx;
    app::NoticeCard::show(fx.engine, "nothing is saved");
    fx.frame();
    ASSERT_TRUE(cardShown(fx.engine));
    auto* text = fx.engine.findObject("Text")->getComponent<engine::Text>();
    // The card adds a blank line and a smaller closing hint to the caller's message.
    EXPECT_EQ(text->text(), "nothing is saved\n\n<size=34>Tap to close</size>");
    if (c.tap) fx.tap({540, 960});
    fx.step(c.seconds);
    EXPECT_EQ(cardShown(fx.engine), c.shown);
  }
}
