/*
 * Draws the matches of a run as charts with the engine's own UI and saves them as one PNG. save
 * starts a headless engine with an invisible window, sets up a camera, a canvas and a single
 * ChartMarks graphic, and has Builder fill one cell per match before one frame is rendered and
 * read back. Lines, cards and dots are rectangles in that shared graphic, added from back to
 * front, while texts are objects of their own. Plot converts match time and values to canvas
 * units, with y growing upward.
 */
#include "app/TimelineChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ChartMarks.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace app {

namespace {
using engine::Color;
using engine::Rect;
using engine::Vec2;
using Align = engine::Text::Align;

constexpr float kWidth = 1400, kChartHeight = 540;
// A column fills from the top before the next one opens: eight matches make two columns of six and
// two charts.
constexpr int kRowsPerColumn = 6;
// The plot inside a chart's cell; the legend takes the right-hand side.
constexpr float kLeft = 90, kRight = 300, kBottom = 70, kTop = 104;
const Color kPaper{0.93f, 0.93f, 0.94f, 1}, kCard{1, 1, 1, 1}, kInk{0.13f, 0.14f, 0.17f, 1},
    kMuted{0.42f, 0.43f, 0.47f, 1}, kGrid{0.89f, 0.89f, 0.91f, 1}, kWall{0.92f, 0.22f, 0.55f, 1},
    kKill{0.78f, 0.08f, 0.12f, 1};

// Rounds range / ticks up to 1, 2 or 5 times a power of ten, so that at most `ticks` steps cover
// the range. A range of 37 in 5 gives 7.4 with magnitude 1, passes 1, 2 and 5, and ends at 10; 120
// in 8 gives 15 and ends at 20.
float niceStep(float range, int ticks) {
  // The floor of 1 keeps log10 away from zero and negative input.
  float raw = std::max(range, 1.0f) / float(ticks);
  float magnitude = std::pow(10.0f, std::floor(std::log10(raw)));
  for (float m : {1.0f, 2.0f, 5.0f})
    if (raw <= m * magnitude) return m * magnitude;
  return 10.0f * magnitude;
}

std::string number(float v) {
  char text[32];
  // Seven digits hide float noise and %g drops trailing zeros: 12.3f prints "12.3" and 20 prints
  // "20".
  std::snprintf(text, sizeof text, "%.7g", double(v));
  return text;
}

/// Maps match time and values into canvas units of one chart's plot.
struct Plot {
  Rect area;
  // All three are divisors and must be above zero; chart sees to it with a shortest time of 10 s,
  // a smallest team of 1 and a fixed wall scale.
  float tMax, yMax, wallMax;
  // Clamped, as in the two functions below, so a value beyond the scale is drawn on the plot's
  // edge and not outside it: a wall of 60 on a scale of 50 lies at the top.
  float x(float t) const { return area.x + area.width * std::clamp(t / tMax, 0.0f, 1.0f); }
  float y(float v) const { return area.y + area.height * std::clamp(v / yMax, 0.0f, 1.0f); }
  float wallY(float v) const { return area.y + area.height * std::clamp(v / wallMax, 0.0f, 1.0f); }
};

class Builder {
 public:
  Builder(engine::Engine& e, engine::Transform& canvas, ChartMarks& marks)
      : e_(e), canvas_(canvas), marks_(marks) {}

  void chart(const TimelineRecorder::Match& m, int index, Vec2 origin);

 private:
  void label(const std::string& text, Vec2 at, Align align, float size, Color color, bool bold = false);
  // Centred on y, with the ends accepted in either order, since a rectangle needs a width that is
  // not negative.
  void hline(float x0, float x1, float y, float thickness, Color c) {
    marks_.add({std::min(x0, x1), y - thickness / 2, std::abs(x1 - x0), thickness}, c);
  }
  void vline(float x, float y0, float y1, float thickness, Color c) {
    marks_.add({x - thickness / 2, std::min(y0, y1), thickness, std::abs(y1 - y0)}, c);
  }
  void steps(const std::vector<Vec2>& points, float thickness, Color c, const Plot& plot, bool wallScale);
  void axes(const Plot& plot, float yStep, float tStep);
  void legend(const TimelineRecorder::Match& m, const std::vector<TimelineChart::Series>& teams, Vec2 at);

  engine::Engine& e_;
  engine::Transform& canvas_;
  ChartMarks& marks_;
};

void Builder::label(const std::string& text, Vec2 at, Align align, float size, Color color, bool bold) {
  auto& o = e_.createObject("Label", &canvas_);
  o.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(o);
  // The alignments run in rows of three, top row first.
  int a = static_cast<int>(align);
  int column = a % 3, row = a / 3;
  // The pivot goes to the aligned edge, which makes `at` the point the text hangs on. An alignment
  // of value 5 is column 2, row 1, so the pivot is (1, 0.5) and the text ends at `at`, centred on
  // its height.
  rt.pivot = {float(column) * 0.5f, 1.0f - float(row) * 0.5f};
  // Anchored to the canvas's lower left corner, the origin the marks use too.
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.sizeDelta = {420, size * 1.5f};
  rt.setAnchoredPosition(at);
  auto& t = o.addComponent<engine::Text>();
  t.setText(text);
  t.fontSize = size;
  t.alignment = align;
  t.bold = bold;
  t.wrap = false;
  t.color = color;
  t.raycastTarget = false;
}

// Draws a staircase: a value holds until the next sample and then jumps, as team sizes change in
// whole members. A single point draws nothing.
void Builder::steps(const std::vector<Vec2>& points, float thickness, Color c, const Plot& plot,
                    bool wallScale) {
  auto y = [&](float v) { return wallScale ? plot.wallY(v) : plot.y(v); };
  // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Vec2 p = points[i], q = points[i + 1];
    // Half a thickness more at both ends closes the corners where the vertical strokes meet.
    hline(plot.x(p.x) - thickness / 2, plot.x(q.x) + thickness / 2, y(p.y), thickness, c);
    if (q.y != p.y) vline(plot.x(q.x), y(p.y), y(q.y), thickness, c);
  }
}

void Builder::axes(const Plot& p, float yStep, float tStep) {
  const Rect& a = p.area;
  // The 0.01 leaves room for rounding in the repeated additions, which could otherwise drop the
  // topmost tick.
  for (float v = 0; v <= p.yMax + 0.01f; v += yStep) {
    hline(a.x, a.x + a.width, p.y(v), 1.5f, kGrid);
    label(number(v), {a.x - 10, p.y(v)}, Align::MiddleRight, 19, kMuted);
  }
  for (float v = 0; v <= p.wallMax + 0.01f; v += 10)
    label(number(v), {a.x + a.width + 10, p.wallY(v)}, Align::MiddleLeft, 19, kWall);
  for (float t = 0; t <= p.tMax + 0.01f; t += tStep) {
    vline(p.x(t), a.y, a.y - 8, 2, kInk);
    label(number(t), {p.x(t), a.y - 12}, Align::UpperCenter, 19, kMuted);
  }
  vline(a.x, a.y, a.y + a.height, 2, kInk);
  vline(a.x + a.width, a.y, a.y + a.height, 2, kWall);
  hline(a.x, a.x + a.width, a.y, 2, kInk);
  label("team size", {a.x - 10, a.y + a.height + 14}, Align::LowerLeft, 20, kInk, true);
  label("wall half-size", {a.x + a.width + 10, a.y + a.height + 14}, Align::LowerRight, 20, kWall, true);
  label("match time (s)", {a.x + a.width / 2, a.y - 38}, Align::UpperCenter, 20, kInk, true);
}

void Builder::legend(const TimelineRecorder::Match& m, const std::vector<TimelineChart::Series>& teams,
                     Vec2 at) {
  float row = 30;
  label("final size", {at.x + 190, at.y + 22}, Align::MiddleRight, 17, kMuted);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    float y = at.y - row * float(i);
    hline(at.x, at.x + 30, y, i == 0 ? 7.0f : 5.0f, teams[i].color);
    label(teams[i].name, {at.x + 40, y}, Align::MiddleLeft, 20, kInk, i == 0);
    // The size at the last sample, or 0 for a team that was never sampled.
    int final = teams[i].points.empty() ? 0 : int(teams[i].points.back().y);
    label(std::to_string(final), {at.x + 190, y}, Align::MiddleRight, 20, kInk, i == 0);
  }
  float y = at.y - row * float(teams.size()) - 10;
  hline(at.x, at.x + 30, y, 3, kWall);
  label("walls", {at.x + 40, y}, Align::MiddleLeft, 20, kInk);
  y -= row;
  marks_.add({at.x + 8, y - 7, 14, 14}, kKill, 7);
  label("kill (" + std::to_string(m.kills.size()) + ")", {at.x + 40, y}, Align::MiddleLeft, 20, kInk);
  y -= row;
  // Three short dashes, at -12, -4 and 4, imitate the dashed end line of the plot.
  for (float d = -12; d < 12; d += 8) vline(at.x + 15, y + d, y + d + 5, 3, kInk);
  label("end", {at.x + 40, y}, Align::MiddleLeft, 20, kInk);
}

void Builder::chart(const TimelineRecorder::Match& m, int index, Vec2 origin) {
  marks_.add({origin.x + 12, origin.y + 12, kWidth - 24, kChartHeight - 24}, kCard, 14);
  std::vector<TimelineChart::Series> teams = TimelineChart::teamSeries(m);
  int largest = 1;
  for (const auto& s : teams)
    for (Vec2 p : s.points) largest = std::max(largest, int(p.y));
  float yStep = niceStep(float(largest), 5);
  float tStep = niceStep(std::max(m.end, 10.0f), 8);
  // Both scales are rounded up to a whole step so that the last tick sits at the end of the axis.
  // A match of 83 s has a step of 20 and an axis to 100; a largest team of 37 has a step of 10 and
  // an axis to 40.
  Plot plot{{origin.x + kLeft, origin.y + kBottom, kWidth - kLeft - kRight, kChartHeight - kBottom - kTop},
            std::ceil(std::max(m.end, 10.0f) / tStep) * tStep,
            std::ceil(float(largest) / yStep) * yStep,
            50};
  axes(plot, yStep, tStep);

  std::vector<Vec2> wall;
  for (const auto& s : m.samples) wall.push_back({s.time, s.wallHalfSize});
  steps(wall, 3, kWall, plot, true);
  // Enemies first, so the player's line stays on top where they cross.
  for (std::size_t i = teams.size(); i-- > 0;)
    steps(teams[i].points, i == 0 ? 6.0f : 4.0f, teams[i].color, plot, false);
  for (float t : m.kills) marks_.add({plot.x(t) - 8, plot.area.y - 8, 16, 16}, kKill, 8);
  float endX = plot.x(m.end);
  // Dashes of 8 every 14 units; the min cuts the last one at the top of the plot.
  for (float y = plot.area.y; y < plot.area.y + plot.area.height; y += 14)
    vline(endX, y, std::min(y + 8, plot.area.y + plot.area.height), 3, kInk);
  const char* result = m.result == "unfinished" ? "stopped" : m.result.c_str();
  label(std::string(result) + " at " + number(std::round(m.end * 10) / 10) + " s",
        {endX - 6, plot.area.y + plot.area.height - 4}, Align::UpperRight, 19, kInk, true);

  char title[160];
  std::snprintf(title, sizeof title, "Match %d: %s after %.1f s, %zu kill%s", index + 1,
                m.result == "unfinished" ? "unfinished" : m.result.c_str(), double(m.end), m.kills.size(),
                m.kills.size() == 1 ? "" : "s");
  label(title, {origin.x + 30, origin.y + kChartHeight - 24}, Align::UpperLeft, 26, kInk, true);
  legend(m, teams, {origin.x + kWidth - kRight + 80, origin.y + kChartHeight - kTop - 20});
}
}  // namespace

// Names, colors and sizes are matched by index. A sample with no size for a team adds no point, so
// the series skips that moment instead of falling to 0, and a team without a color gets the
// default one.
std::vector<TimelineChart::Series> TimelineChart::teamSeries(const TimelineRecorder::Match& m) {
  std::vector<Series> out;
  for (std::size_t i = 0; i < m.names.size(); ++i) {
    Series s{m.names[i], i < m.colors.size() ? m.colors[i] : Color{}, {}};
    for (const auto& sample : m.samples)
      if (i < sample.sizes.size()) s.points.push_back({sample.time, float(sample.sizes[i])});
    out.push_back(std::move(s));
  }
  return out;
}

std::string TimelineChart::save(const std::vector<TimelineRecorder::Match>& matches,
                                const std::filesystem::path& file, const std::filesystem::path& dataDir) {
  if (matches.empty()) return "the run played no match";
  int columns = (int(matches.size()) + kRowsPerColumn - 1) / kRowsPerColumn;
  // One full column sets the height, so a short last column leaves empty paper below it.
  int rows = std::min(int(matches.size()), kRowsPerColumn);
  int width = int(kWidth) * columns, height = int(kChartHeight) * rows;

  engine::Engine e({.seed = 0, .dataDir = dataDir, .headless = true});
  e.system<engine::Renderer>();
  engine::Window& window = e.system<engine::Window>();
  if (!window.open({.visible = false, .samples = 4})) return "no GPU context: " + window.error();
  // The frame follows the screen's size, which the chart sets once the window has its profile.
  e.system<engine::Screen>().setSize(width, height);

  auto& cam = e.createObject("Camera");
  cam.addComponent<engine::Camera>(engine::CameraSettings{.backgroundColor = kPaper});
  auto& canvasObj = e.createObject("Chart");
  canvasObj.setLayer(engine::Layers::kUI);
  // The reference resolution equals the picture's size, so one canvas unit is one pixel.
  canvasObj.addComponent<engine::Canvas>(engine::Canvas::Settings{
      .referenceResolution = {float(width), float(height)}, .matchWidthOrHeight = 0});
  engine::RectTransform::of(canvasObj);
  auto& marksObj = e.createObject("Marks", &canvasObj.transform());
  marksObj.setLayer(engine::Layers::kUI);
  auto& rt = engine::RectTransform::of(marksObj);
  // Stretched over the whole canvas with the pivot at the lower left, so marks and labels share
  // coordinates.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0, 0};
  rt.sizeDelta = {0, 0};
  auto& marks = marksObj.addComponent<ChartMarks>();
  marks.raycastTarget = false;

  Builder builder(e, canvasObj.transform(), marks);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    // Match 7 has index 6 and lands in column 1, row 0. Since y counts from the bottom, the top
    // row of a picture two rows high starts at 1080 - 540 = 540.
    int column = int(i) / kRowsPerColumn, row = int(i) % kRowsPerColumn;
    // The first match at the top.
    builder.chart(matches[i], int(i),
                  {float(column) * kWidth, float(height) - float(row + 1) * kChartHeight});
  }
  // The single frame must come after the last chart is built and before the pixels are read; its
  // length of zero lets no time pass.
  e.frame(0.0f);
  engine::Bitmap pixels = window.readPixels();
  if (pixels.empty() || !pixels.savePng(file)) return "cannot write " + file.string();
  return {};
}

}  // namespace app
