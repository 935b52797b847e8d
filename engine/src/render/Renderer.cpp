#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

#include <glm/gtc/matrix_transform.hpp>

#include "core/TransformHistory.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "render/FramePlan.h"
#include "render/Frustum.h"
#include "render/MeshLibrary.h"
#include "render/SceneGpu.h"
#include "render/StatsOverlay.h"

namespace engine {

namespace {
// What a match brings in at its start: its cubes' bodies and face plates.
constexpr std::size_t kExpectedMeshRenderers = 4096;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Renderer::Renderer(Engine& engine)
    : System(engine),
      defaultMaterial_(Material::create({.name = "Default"})),
      meshes_(std::make_unique<MeshLibrary>()),
      plan_(std::make_unique<FramePlan>()),
      gpu_(std::make_unique<SceneGpu>()) {
  // Room for a match at once, so the list is not moved a dozen times over while its cubes come in.
  culled_.reserve(kExpectedMeshRenderers);
}

Renderer::~Renderer() = default;

// The serial breaks ties, so cameras of equal depth draw in the same order each frame.
bool Renderer::drawsBefore(const Camera& a, const Camera& b) {
  return a.depth() != b.depth() ? a.depth() < b.depth() : a.serial_ < b.serial_;
}

// The camera that draws first, or null when no live camera is listed.
Camera* Renderer::mainCamera() const {
  Camera* best = nullptr;
  for (const Ref<Camera>& ref : cameras_)
    if (Camera* c = ref.get(); c && (!best || drawsBefore(*c, *best))) best = c;
  return best;
}

Window* Renderer::openWindow() const {
  Window* w = engine_.findSystem<Window>();
  return w && w->isOpen() ? w : nullptr;
}

Window* Renderer::drawingWindow() const {
  Window* w = engine_.findSystem<Window>();
  return w && w->isOpen() && w->drawing() ? w : nullptr;
}

void Renderer::afterLateUpdate() {
  float dt = engine_.time().deltaTime();
  // Walks a copy, so a follower that joins or leaves the list during follow() can't disturb the
  // loop.
  auto followers = followers_;
  for (const Ref<CameraFollow>& f : followers)
    if (f) f->follow(dt);
}

void Renderer::render() {
  std::int64_t start = nowNs();
  // The first frame has no earlier start to measure from, so the interval is left as it was.
  if (lastFrameStartNs_) frameIntervalMs_ = double(start - lastFrameStartNs_) / 1e6;
  lastFrameStartNs_ = start;
  if (auto* input = engine_.findSystem<Input>(); input && input->keyPressedThisFrame(Key::F1))
    overlayVisible_ = !overlayVisible_;

  // Particles and trails move on before planning, so the passes below see this frame's positions.
  float dt = engine_.time().deltaTime();
  for (const Ref<ParticleSystem>& ps : particleSystems_)
    if (ps && ps->isPlaying()) ps->simulate(dt);
  double now = engine_.time().time();
  for (const Ref<TrailRenderer>& t : trails_)
    if (t) t->record(now);

  std::vector<Camera*> cameras;
  for (const Ref<Camera>& c : cameras_)
    if (c) cameras.push_back(c.get());
  std::sort(cameras.begin(), cameras.end(),
            [](const Camera* a, const Camera* b) { return drawsBefore(*a, *b); });

  // Headless, or while a screenshot waits for its frame, nothing is drawn: the cameras are noted and
  // the transform history keeps where everything stood, so a cull of this frame can be worked out for
  // what is asked about it (mostly nothing).
  Window* drawTo = drawingWindow();
  TransformHistory& history = engine_.transformHistory();
  // planPass() adds one frustum and one mask per pass, in pass order, and countMarked() looks them
  // up by pass number; both lists must therefore be emptied with each new plan.
  marked_ = drawTo == nullptr;
  markedCounted_ = false;
  markedFrusta_.clear();
  markedMasks_.clear();
  if (marked_)
    history.mark();
  else
    history.stop();
  // With one camera (the game's case) each renderer is refreshed in the walk that culls it: its
  // objects are read once a frame, not twice.
  bool oneWalk = cameras.size() == 1;
  // refreshBounds() also clears the visible flag. With several cameras it has to run once, ahead
  // of all passes: run inside the second camera's walk, it would wipe what the first camera found.
  // With no camera at all, this call is what clears the flags.
  if (!oneWalk && !marked_) refreshBounds();
  plan_->begin(drawTo != nullptr);
  for (Camera* camera : cameras) planPass(*camera, oneWalk);
  plan_->finish();

  // These are the plan's own counts. When the GPU does draw, the number of calls it really made
  // replaces the first.
  stats_.drawCalls = plan_->drawCalls();
  stats_.instances = plan_->instances();
  if (Window* w = drawTo) {
    w->beginFrame();
    if (gpu_->ready()) stats_.drawCalls = gpu_->draw(*plan_, lighting_, *meshes_);
  }
  stats_.cpuMs = double(nowNs() - start) / 1e6;
}

// After a marked frame the plan holds particles but no meshes. The first call adds the meshes and
// later calls reuse the result, until the next render() resets markedCounted_.
const RenderStats& Renderer::stats() {
  if (marked_ && !markedCounted_) {
    markedCounted_ = true;
    countMarked();
    stats_.drawCalls = plan_->drawCalls();
    stats_.instances = plan_->instances();
  }
  return stats_;
}

// A second add is ignored. The component keeps an index, not a pointer, because culled_ may move
// its entries as it grows.
void Renderer::addMesh(MeshRenderer& mr) {
  if (mr.renderer_) return;
  mr.renderer_ = this;
  mr.slot_ = std::int64_t(culled_.size());
  Culled& e = culled_.emplace_back();
  e.renderer = &mr;
  e.transform = &mr.transform();
  // The epoch tells answer() whether this renderer was already listed when the frame was marked.
  e.joined = engine_.transformHistory().epoch();
}

void Renderer::removeMesh(MeshRenderer& mr) {
  if (mr.renderer_ != this) return;
  auto i = std::size_t(mr.slot_);
  // A box kept for bounds() while disabled; an object on its way out is never asked (and the thousands
  // of a match's end would each be culled here after a frame not drawn).
  if (!mr.gameObject().leaving()) mr.lastBounds_ = boundsAt(mr.slot_);
  mr.renderer_ = nullptr;
  mr.slot_ = -1;
  if (i + 1 != culled_.size()) {
    culled_[i] = culled_.back();
    culled_[i].renderer->slot_ = std::int64_t(i);
  }
  culled_.pop_back();
}

// Only flags the entry: id -1 asks for a new resolve and stamp 0 for a new box, both done at the
// next cull, so several edits in a row cost one lookup. The slot is used unchecked, so callers
// test renderer_ first.
void Renderer::meshChanged(MeshRenderer& mr) {
  Culled& e = culled_[std::size_t(mr.slot_)];
  e.meshId = -1;
  e.stamp = 0;
}

bool Renderer::visibleAt(std::int64_t slot) {
  Culled& e = culled_[std::size_t(slot)];
  return marked_ ? answer(e).visible : e.visible;
}

const Bounds& Renderer::boundsAt(std::int64_t slot) {
  Culled& e = culled_[std::size_t(slot)];
  return marked_ ? answer(e).box : e.box;
}

// Culls one entry as of the marked frame, at most once per epoch; a repeated question returns the
// stored result. The box comes from the matrix the history kept, since the transform may have
// moved since the mark.
const Renderer::Culled& Renderer::answer(Culled& e) {
  TransformHistory& history = engine_.transformHistory();
  if (e.answered == history.epoch()) return e;
  e.answered = history.epoch();
  e.visible = false;
  // Joined since the mark: not culled in that frame, as a full cull would have left it.
  if (e.joined >= history.epoch()) return e;
  if (e.meshId < 0) e.meshId = meshes_->resolve(*e.renderer->mesh_);
  e.box = meshes_->localBounds(e.meshId).transformed(history.worldAtMark(*e.transform));
  e.stamp = 0;  // the box of the mark, not of now
  LayerMask layer = Layers::bit(e.renderer->gameObject().layer());
  // Stops at the first camera that sees the box, as the flag only says that some camera does.
  for (std::size_t i = 0; i < markedFrusta_.size() && !e.visible; ++i)
    e.visible = (layer & markedMasks_[i]) && markedFrusta_[i].intersects(e.box);
  return e;
}

// Adds the marked frame's meshes to the plan, pass by pass. answer() says only that some camera
// saw an entry, so frustum and mask are tested again for each pass: with two cameras, an entry
// seen by the second alone must not count in the first. Identity matrices will do, since this plan
// is counted and not drawn. finish() runs again because batches were added after the call in
// render().
void Renderer::countMarked() {
  for (int p = 0; p < plan_->passCount(); ++p) {
    FramePlan::Pass& pass = plan_->pass(p);
    const Frustum& frustum = markedFrusta_[std::size_t(p)];
    LayerMask mask = markedMasks_[std::size_t(p)];
    for (Culled& e : culled_) {
      if (!answer(e).visible || !frustum.intersects(e.box)) continue;
      const MeshRenderer& mr = *e.renderer;
      if (!(Layers::bit(mr.gameObject().layer()) & mask)) continue;
      const std::shared_ptr<Material>& material = mr.material_ ? mr.material_ : defaultMaterial_;
      plan_->add(pass, plan_->batch(pass, e.meshId, material), Mat4(1.0f));
    }
  }
  plan_->finish();
}

void Renderer::refreshBounds() {
  for (Culled& e : culled_) refreshBounds(e);
}

// Visibility starts at false here and planPass() raises it, so this must come before the frustum
// test. A renderer that stands still keeps its box and costs one stamp comparison.
void Renderer::refreshBounds(Culled& e) {
  e.visible = false;
  if (e.meshId < 0) e.meshId = meshes_->resolve(*e.renderer->mesh_);
  // The world box only changes with the transform (or a new mesh).
  std::uint64_t stamp = e.transform->changeStamp();
  if (e.stamp != stamp) {
    e.box = meshes_->localBounds(e.meshId).transformed(e.transform->localToWorld());
    e.stamp = stamp;
  }
}

void Renderer::planPass(Camera& camera, bool refresh) {
  FramePlan::Pass& pass = plan_->addPass();
  const Transform& ct = camera.transform();
  pass.viewProjection = camera.viewProjectionMatrix();
  pass.cameraPosition = ct.position();
  pass.cameraRotation = ct.rotation();
  pass.cameraForward = ct.forward();
  pass.background = camera.backgroundColor();
  Frustum frustum(pass.viewProjection);
  LayerMask mask = camera.cullingMask();

  // A marked frame notes the camera and then walks an empty span in place of the meshes. Particles
  // and trails still go through their functions below, against this frame's positions.
  if (marked_) {
    markedFrusta_.push_back(frustum);
    markedMasks_.push_back(mask);
  }
  for (Culled& e : marked_ ? std::span<Culled>() : std::span<Culled>(culled_)) {
    if (refresh) refreshBounds(e);
    // The box first: most renderers are out of view, and the box is at hand.
    if (!frustum.intersects(e.box)) continue;
    const MeshRenderer& mr = *e.renderer;
    if (!(Layers::bit(mr.gameObject().layer()) & mask)) continue;
    e.visible = true;
    const std::shared_ptr<Material>& material = mr.material_ ? mr.material_ : defaultMaterial_;
    plan_->add(pass, plan_->batch(pass, e.meshId, material), drawMatrix(mr, *e.transform));
  }
  addParticles(plan_->passCount() - 1, frustum, mask);
  addTrails(plan_->passCount() - 1, frustum, mask);
}

// Scales about the pivot in local space: a point p goes to pivot + scale * (p - pivot). With scale
// 2 and pivot (0, 1, 0), the pivot stays put and (0, 2, 0) goes to (0, 3, 0). Reading right to
// left, the product moves the pivot to the origin, scales, and moves it back.
Mat4 Renderer::drawMatrix(const MeshRenderer& mr, const Transform& transform) {
  const Mat4& world = transform.localToWorld();
  if (mr.drawScale_ == 1.0f) return world;
  Mat4 local = glm::translate(Mat4(1.0f), mr.drawPivot_) * glm::scale(Mat4(1.0f), Vec3(mr.drawScale_)) *
               glm::translate(Mat4(1.0f), -mr.drawPivot_);
  return world * local;
}

// Adds each live particle in view as one instance. The camera looks along +z and a quad's front is
// +z too, so the camera's rotation alone would show the quad's back; the half turn about y
// corrects that.
void Renderer::addParticles(int passIndex, const Frustum& frustum, LayerMask mask) {
  FramePlan::Pass& pass = plan_->pass(passIndex);
  // Quads turn their front (+z) toward the camera.
  Quat facing = pass.cameraRotation * glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0));
  bool keeps = plan_->keeps();
  for (const Ref<ParticleSystem>& ref : particleSystems_) {
    ParticleSystem* ps = ref.get();
    if (!ps || !ps->isPlaying() || !(Layers::bit(ps->gameObject().layer()) & mask)) continue;
    auto* look = ps->getComponent<ParticleSystemRenderer>();
    if (!look || !look->isActiveAndEnabled()) continue;
    bool quads = look->shape() == ParticleShape::Quad;
    const std::shared_ptr<Material>& material = look->material() ? look->material() : defaultMaterial_;
    // Fetched at the first particle in view, so a system wholly out of view adds no batch and no
    // draw call.
    FramePlan::Batch* batch = nullptr;
    for (const ParticleSystem::Particle& p : ps->particles()) {
      // A plan that draws nothing only counts: the position decides, and no matrix is built.
      Mat4 m = keeps ? ps->particleMatrix(p, quads, facing) : Mat4(1.0f);
      Vec3 at = keeps ? Vec3(m[3]) : ps->particlePosition(p);
      // The extents are the full start size, not half of it. A unit cube's corner lies about 0.87
      // from its centre, so the box holds the particle however it is turned.
      if (!frustum.intersects(Bounds{at, Vec3(ps->settings().startSize)})) continue;
      if (!batch) batch = &plan_->batch(pass, quads ? meshes_->quad() : meshes_->cube(), material);
      plan_->add(pass, *batch, m);
    }
  }
}

// Builds each visible trail as a ribbon of triangles facing the camera, in world space, and
// appends it to the pass. Ribbons of different trails share one vertex list, which works because
// they are separate triangles and not a strip.
void Renderer::addTrails(int passIndex, const Frustum& frustum, LayerMask mask) {
  FramePlan::Pass& pass = plan_->pass(passIndex);
  for (const Ref<TrailRenderer>& ref : trails_) {
    // A plan that draws nothing only notes whether some trail is in view: the first one settles it.
    if (pass.trailShown && !plan_->keeps()) break;
    TrailRenderer* trail = ref.get();
    if (!trail || !(Layers::bit(trail->gameObject().layer()) & mask)) continue;
    const TrailSettings& s = trail->settings();
    // The path is the fixed points, then the object itself as the head.
    const auto& points = trail->points();
    Vec3 head = trail->transform().position();
    // When the newest fixed point already sits at the object, adding the head would repeat it and
    // make a segment of no length. Fewer than two points give no segment, so such a trail is
    // skipped.
    bool headPoint = points.empty() || points.back().position != head;
    if (points.size() + (headPoint ? 1 : 0) < 2) continue;
    Vec3 lo = head, hi = head;
    for (const TrailRenderer::Point& p : points) {
      lo = glm::min(lo, p.position);
      hi = glm::max(hi, p.position);
    }
    Bounds box = Bounds::fromMinMax(lo, hi);
    // The ribbon reaches at most half a width from its path, so growing the box by a full width
    // covers it.
    box.extents += Vec3(s.width);
    if (!frustum.intersects(box)) continue;
    pass.trailShown = true;
    if (!plan_->keeps()) continue;

    std::vector<std::pair<Vec3, float>> path;  // position, age in [0, 1]
    // Age is a share of the trail's time: a point fixed 0.5 s ago in a 2 s trail has age 0.25 and
    // a fade of 0.75. The head has age 0, hence full width and colour.
    double now = engine_.time().time();
    path.reserve(points.size() + 1);
    for (const TrailRenderer::Point& p : points)
      path.push_back({p.position, s.time > 0 ? float((now - p.time) / double(s.time)) : 1.0f});
    if (headPoint) path.push_back({head, 0.0f});

    std::vector<FramePlan::ColorVertex> edge;  // two per path point
    Vec3 lastSide(0.0f);
    for (std::size_t i = 0; i < path.size(); ++i) {
      Vec3 p = path[i].first;
      // The direction runs from the previous point to the next; at either end the missing
      // neighbour is replaced by the point itself.
      Vec3 along = path[std::min(i + 1, path.size() - 1)].first - path[i > 0 ? i - 1 : 0].first;
      Vec3 side = normalizedOrZero(glm::cross(along, pass.cameraPosition - p));
      // The cross product is zero where the path runs straight at the camera or doesn't move. The
      // last good side is reused so the ribbon keeps its width there.
      if (side == Vec3(0.0f)) side = lastSide;
      lastSide = side;
      float fade = std::clamp(1.0f - path[i].second, 0.0f, 1.0f);
      Vec4 color(s.color.r, s.color.g, s.color.b, s.color.a * fade);
      Vec3 half = side * (s.width * 0.5f * fade);
      edge.push_back({p - half, color});
      edge.push_back({p + half, color});
    }
    // Each pair of neighbouring path points gives two triangles: 4 points make 8 edge vertices and
    // 18 trail vertices.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const auto *a = &edge[2 * i], *b = &edge[2 * i + 2];
      for (const FramePlan::ColorVertex* v : {a, a + 1, b + 1, a, b + 1, b}) pass.trail.push_back(*v);
    }
  }
}

// The overlay has to be drawn before endFrame() to be part of this frame. With no drawing window,
// render() opened no frame, and there is none to close.
void Renderer::present() {
  Window* w = drawingWindow();
  if (!w) return;
  if (overlayVisible_) drawOverlay(*w);
  w->endFrame();
}

void Renderer::drawOverlay(Window& window) {
  const Screen& screen = engine_.system<Screen>();
  char line[3][96];
  // An interval of 20 ms reads as 50 fps; zero, before two frames have run, reads as 0 and avoids
  // a division by zero.
  double fps = frameIntervalMs_ > 0 ? 1000.0 / frameIntervalMs_ : 0.0;
  std::snprintf(line[0], sizeof line[0], "frame %.2f ms (%.0f fps)  render cpu %.2f ms", frameIntervalMs_,
                fps, stats_.cpuMs);
  std::snprintf(line[1], sizeof line[1], "draw calls %d", stats_.drawCalls);
  std::snprintf(line[2], sizeof line[2], "cubes %d drawn of %d", stats_.instances, meshRendererCount());
  auto vertices =
      StatsOverlay::build({line[0], line[1], line[2]}, screen.width(), screen.height(), screen.safeArea());
  window.beginFrame();
  gpu_->drawScreenTriangles(vertices, screen.width(), screen.height());
}

// Both calls delete GL objects, so they run only while the window is open. SceneGpu's destructor
// calls release() again later and finds nothing left to delete.
void Renderer::shutdown() {
  if (!openWindow()) return;
  gpu_->release();
  meshes_->releaseGpu();
}

}  // namespace engine
