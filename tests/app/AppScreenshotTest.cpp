#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Bitmap.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

int runApp(const std::vector<std::string>& args) {
  app::Options options;
  EXPECT_EQ(options.parse(args), "");
  return app::App(options).run();
}

/// Why no GPU context can be made here, or empty.
std::string noGpu() {
  testing_support::SceneFixture fx;
  auto& w = fx.engine.system<engine::Window>();
  return w.open({.visible = false, .samples = 0}) ? "" : w.error();
}

}  // namespace

TEST(AppScreenshot, HeadlessScreenshotWritesAFrameOfTheDeviceSize) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  testing_support::TempDir dir;
  struct Case {
    const char* device;
    int width, height;
  };
  for (const Case& c : {Case{"phone", 1080, 1920}, Case{"phone-tall", 1080, 2340}}) {
    SCOPED_TRACE(c.device);
    auto file = dir.path() / (std::string(c.device) + ".png");
    ASSERT_EQ(runApp({"--headless", "--screenshot", file.string(), "--at", "0.2", "--device", c.device,
                      "--seed", "3", "--data-dir", dir.path().string()}),
              0);
    engine::Bitmap shot = engine::Bitmap::loadPng(file);
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    // Something was drawn: not one flat colour.
    ASSERT_FALSE(shot.empty());
    engine::Color first = shot.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < shot.height && !varied; y += 37)
      for (int x = 0; x < shot.width && !varied; x += 41) varied = !(shot.pixel(x, y) == first);
    EXPECT_TRUE(varied);
  }
}

TEST(AppScreenshot, UnknownDeviceIsAnError) {
  testing_support::TempDir dir;
  EXPECT_EQ(runApp({"--headless", "--device", "watch", "--data-dir", dir.path().string()}), 2);
}

TEST(AppScreenshot, AWriteThatFailsIsAnErrorAndNeverReportedAsWritten) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  testing_support::TempDir dir;
  engine::LogCapture capture;
  EXPECT_EQ(
      runApp({"--headless", "--screenshot", "/dev/full", "--at", "0.1", "--data-dir", dir.path().string()}),
      1);
  EXPECT_TRUE(capture.contains("savePng: cannot write /dev/full"));
  EXPECT_FALSE(capture.contains("screenshot: /dev/full"));
}
