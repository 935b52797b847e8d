#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

#include "core/CloneArena.h"
#include "core/Guarded.h"
#include "core/HeapReuse.h"
#include "core/TransformHistory.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace engine {

namespace {
// Built on first use, so a scene can be registered during static initialisation, before any engine
// exists. All engines share it.
std::map<std::string, Engine::SceneBuilder>& sceneBuilders() {
  static std::map<std::string, Engine::SceneBuilder> builders;
  return builders;
}
}  // namespace

// A variable that is set but empty counts as unset, so the search falls through to the next place.
std::filesystem::path Engine::defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "cubeswarm";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "cubeswarm";
  return std::filesystem::current_path() / "cubeswarm-data";
}

std::size_t detail::nextSystemSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1);
}

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      dataDir_(settings_.dataDir.empty() ? defaultDataDir() : settings_.dataDir),
      random_(settings_.seed ? Random(*settings_.seed) : Random()),
      transformHistory_(std::make_unique<TransformHistory>()) {
  detail::keepFreedHeap();
  root_.reset(new GameObject(*this, "<scene>"));
  root_->sceneRoot_ = true;
}

Engine::~Engine() {
  // Hooks run over every tree before any object is freed, so an onDestroy can still reach objects
  // elsewhere in the scene.
  for (auto& s : systems_) s->shutdown();
  // Objects go before the systems they registered with.
  for (GameObject* r : roots()) notifyDestroy(*r);
  root_.reset();
  systems_.clear();
  systemBySlot_.clear();
}

Prefs& Engine::prefs() {
  if (!prefs_)
    prefs_ = std::make_unique<Prefs>(settings_.prefsInMemory ? std::filesystem::path()
                                                             : dataDir_ / "prefs.sqlite3");
  return *prefs_;
}

namespace {
using PhaseClock = std::chrono::steady_clock;

/// Adds the time since the last mark to one phase of the frame, when phases are timed.
class PhaseTimer {
 public:
  explicit PhaseTimer(bool on) : on_(on) {
    if (on_) last_ = PhaseClock::now();
  }
  void mark(double& phase) {
    if (!on_) return;
    PhaseClock::time_point now = PhaseClock::now();
    phase += std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
  }

 private:
  bool on_;
  PhaseClock::time_point last_;
};
}  // namespace

// While suspended, only input, the main-thread queue and drawing go on. Starts come before updates
// because runUpdates skips a component that has not started. The systems are walked by index so
// that one appended during a call does not upset the loop.
void Engine::frame(float unscaledDelta) {
  std::uint64_t created = createdObjects_, removed = removedObjects_;
  phases_ = {};
  PhaseTimer timer(phaseTiming_);
  time_.beginFrame(unscaledDelta, suspended_);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->input();
  mainThreadQueue_.drain();
  timer.mark(phases_.input);
  if (!suspended_) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physics(time_.deltaTime());
    timer.mark(phases_.physics);
    runStarts();
    timer.mark(phases_.starts);
    runUpdates(false);
    timer.mark(phases_.update);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterUpdate();
    timer.mark(phases_.streams);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->routines();
    timer.mark(phases_.routines);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->tweens();
    timer.mark(phases_.tweens);
    runUpdates(true);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterLateUpdate();
    timer.mark(phases_.lateUpdate);
    processDestruction();
    // The name is taken out before the scene is built, so a load requested by the builder is kept
    // for the next frame.
    if (!pendingScene_.empty()) loadScene(std::exchange(pendingScene_, {}));
    timer.mark(phases_.destruction);
  }
  draw();
  timer.mark(phases_.render);
  phases_.created = createdObjects_ - created;
  phases_.removed = removedObjects_ - removed;
}

void Engine::draw() {
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->renderOverlay();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->present();
}

GameObject& Engine::createObject(std::string_view name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, name));
  GameObject& obj = *owned;
  Transform& p = parent ? *parent : root_->transform();
  obj.transform_->parent_ = &p;
  p.addChild(std::move(owned));
  p.gameObject().hierarchyChanged();
  obj.activeInHierarchy_ = p.gameObject().activeInHierarchy_;
  return obj;
}

namespace {
// The root is placed before the batch drains, so its components first enable where it stands.
template <class Place>
GameObject& copyPlaced(Engine& engine, const Template& tmpl, Transform* parent, Place place) {
  CloneArena::Scope arena(tmpl.cloneBytes);
  engine.beginBatch();
  GameObject& root = engine.createObject(tmpl.name, parent);
  if (tmpl.build) tmpl.build(root);
  place(root.transform());
  engine.endBatch();
  tmpl.cloneBytes = arena.used();
  return root;
}
}  // namespace

// Flattened too: a match start makes two thousand copies, and what a copy calls here (making and
// placing its root, the drain) then runs without calls of its own.
[[gnu::flatten]] GameObject& Engine::instantiate(const Template& tmpl, Vec3 position, Quat rotation,
                                                 Transform* parent) {
  return copyPlaced(*this, tmpl, parent, [&](Transform& t) {
    t.setPosition(position);
    t.setRotation(rotation);
  });
}

[[gnu::flatten]] GameObject& Engine::instantiateLocal(const Template& tmpl, Vec3 localPosition,
                                                      Quat localRotation, Transform* parent) {
  return copyPlaced(*this, tmpl, parent,
                    [&](Transform& t) { t.setLocalPositionAndRotation(localPosition, localRotation); });
}

// Flattened: each component of a copy is applied in the drain's own loop, so the registers a call
// of applyRefresh saves and restores are saved once per drain instead of once per component.
[[gnu::flatten]] void Engine::endBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  // Refreshes may open new batches (a component instantiating in awake): such an inner batch applies
  // what was queued after this drain took its share, then this drain goes on with its own, as if
  // each drain had moved its entries out of the queue.
  ++batchDrains_;
  while (batchTaken_ < batchQueue_.size()) {
    std::size_t from = batchTaken_, to = batchQueue_.size();
    batchTaken_ = to;
    for (std::size_t i = from; i < to; ++i) {
      Component* c = std::exchange(batchQueue_[i], nullptr);
      if (!c) continue;
      --c->batchSlots_;
      applyRefresh(*c);
    }
  }
  // The next batch (a match start makes thousands) fills this storage instead of growing its own.
  if (--batchDrains_ == 0) {
    batchQueue_.clear();
    batchTaken_ = 0;
  }
}

// Entries are blanked, not erased, because a running drain holds indexes into the queue.
void Engine::forgetBatched(Component& c) {
  for (Component*& queued : batchQueue_)
    if (queued == &c) queued = nullptr;
  c.batchSlots_ = 0;
}

void Engine::refresh(Component& c) {
  if (batchDepth_ > 0) {
    // While a batch builds, no entry has been applied yet: the one queued already will see the
    // component as it stands then, and a refresh applies only what it sees.
    if (c.batchSlots_ > 0 && batchDrains_ == 0) return;
    // Every component of a copy comes through here: the queue's growth stays out of this path, so it
    // saves no registers.
    if (batchQueue_.size() == batchQueue_.capacity()) {
      queueGrowing(c);
      return;
    }
    batchQueue_.push_back(&c);
    ++c.batchSlots_;
    return;
  }
  applyRefresh(c);
}

[[gnu::noinline]] void Engine::queueGrowing(Component& c) {
  batchQueue_.push_back(&c);
  ++c.batchSlots_;
}

void Engine::applyRefresh(Component& c) {
  GameObject& obj = *c.gameObject_;
  if (c.destroyQueued_ && !c.live_) return;
  if (obj.activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    detail::guarded(c, "awake", [&] { c.awake(); });
  }
  bool want = obj.activeInHierarchy_ && c.enabled_ && c.awoken_;
  if (want && !c.live_) {
    c.live_ = true;
    if (c.callbacks_ != Component::Callbacks::None && !c.started_) awaitStart(c);
    detail::guarded(c, "onEnable", [&] { c.onEnable(); });
  } else if (!want && c.live_) {
    c.live_ = false;
    ++c.deactivations_;
    detail::guarded(c, "onDisable", [&] { c.onDisable(); });
  }
}

// Apart from applyRefresh, which the thousands of a copy's renderers and bodies take without it.
[[gnu::noinline]] void Engine::awaitStart(Component& c) {
  pendingStart_.emplace_back(&c);
}

void Engine::registerFrameComponent(Component& c) {
  c.registryIndex_ = static_cast<std::int32_t>(frameComponents_.size());
  frameComponents_.push_back(&c);
  ++liveFrameComponents_;
}

// Leaves a hole, since runUpdates may be walking the list and other components know their index.
// processDestruction closes the holes later.
void Engine::unregisterFrameComponent(Component& c) {
  frameComponents_[static_cast<std::size_t>(c.registryIndex_)] = nullptr;
  c.registryIndex_ = -1;
  --liveFrameComponents_;
}

std::size_t Engine::frameComponentCount() const {
  return liveFrameComponents_;
}

void Engine::runStarts() {
  if (pendingStart_.empty()) return;
  // Taken out whole, so components that go live during a start wait for the next call.
  auto pending = std::move(pendingStart_);
  pendingStart_.clear();
  // Keep creation order, not the order of activation.
  std::sort(pending.begin(), pending.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    // References whose component is gone sort to the front as 0; real indexes begin at 1.
    std::uint64_t ia = a ? a->creationIndex_ : 0;
    std::uint64_t ib = b ? b->creationIndex_ : 0;
    return ia < ib;
  });
  for (auto& ref : pending) {
    Component* c = ref.get();
    if (!c || c->started_) continue;
    if (!c->live_) {
      // Disabled before its start: it stays in line. Being enabled again adds a second entry,
      // which the started_ check skips.
      pendingStart_.push_back(ref);
      continue;
    }
    c->started_ = true;
    detail::guarded(*c, "start", [c] { c->start(); });
  }
}

void Engine::runUpdates(bool late) {
  // Components created during this pass wait for their start next frame.
  std::size_t n = frameComponents_.size();
  // By index and up to the old size, because a callback may add components and make the vector
  // move.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = frameComponents_[i];
    if (!c || !c->live_ || !c->started_) continue;
    if (late)
      detail::guarded(*c, "lateUpdate", [c] { c->lateUpdate(); });
    else
      detail::guarded(*c, "update", [c] { c->update(); });
  }
}

// Only marks and queues the object, which stays usable until processDestruction. A delay of zero
// or less queues it right away.
void Engine::destroy(GameObject& object, float delaySeconds) {
  if (object.sceneRoot_) return;
  if (delaySeconds > 0.0f) {
    delayedDestroy_.push_back({Ref<GameObject>(object), delaySeconds});
    return;
  }
  // notifyDestroy sets this flag too, so a request from a hook for an object already going is
  // dropped.
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  destroyQueue_.emplace_back(object);
}

void Engine::destroy(Component& component) {
  // An object cannot be without its transform, so destroying that means destroying the object.
  if (dynamic_cast<Transform*>(&component)) {
    destroy(component.gameObject());
    return;
  }
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  componentDestroyQueue_.emplace_back(component);
}

void Engine::processDestruction() {
  float dt = time_.deltaTime();
  for (auto& d : delayedDestroy_) {
    d.remaining -= dt;
    if (d.remaining <= 0.0f && d.object) destroy(*d.object);
  }
  std::erase_if(delayedDestroy_, [](const Delayed& d) { return d.remaining <= 0.0f || !d.object; });

  // onDestroy may ask for more destruction; it is carried out in the same pass.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.get()) removeComponent(*c, false);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    destroyTrees(objs);
  }

  if (frameComponents_.size() > 64 && liveFrameComponents_ * 2 < frameComponents_.size()) {
    std::erase(frameComponents_, nullptr);
    for (std::size_t i = 0; i < frameComponents_.size(); ++i)
      frameComponents_[i]->registryIndex_ = static_cast<std::int32_t>(i);
  }
}

void Engine::notifyDestroy(GameObject& object, const std::function<bool(const GameObject&)>& skip) {
  object.destroyRequested_ = true;
  for (auto& c : object.components_) {
    if (c->live_) {
      c->live_ = false;
      ++c->deactivations_;
      detail::guarded(*c, "onDisable", [&] { c->onDisable(); });
    }
    if (c->awoken_) detail::guarded(*c, "onDestroy", [&] { c->onDestroy(); });
  }
  for (std::size_t i = 0; i < object.transform_->children_.size(); ++i)
    if (GameObject& child = *object.transform_->children_[i]; !skip || !skip(child))
      notifyDestroy(child, skip);
}

// The hooks run while the subtree still hangs in place; then it is detached, the ancestors get a
// new stamp, and it is freed.
void Engine::destroyTree(GameObject& object) {
  notifyDestroy(object);
  Transform* parent = object.transform_->parent_;
  std::unique_ptr<GameObject> doomed = parent->takeChild(object);
  if (!doomed) return;
  parent->gameObject().hierarchyChanged();
  doomed.reset();
}

// Each queued object told in queue order, as destroyTree on each in turn would; the places in the
// queue of those told, which leave their parents. One queued below another goes with whichever of
// the two comes first.
std::vector<std::size_t> Engine::tellQueued(const std::vector<Ref<GameObject>>& queued) {
  // Until the first callback the flag marks just the queued objects.
  auto belowQueued = [](const GameObject& o) {
    const Transform* parent = o.transform_->parent_;
    return parent && parent->gameObject().leaving();
  };
  struct Queued {
    const GameObject* object;
    std::size_t order;
    bool operator<(const Queued& other) const { return std::less<>()(object, other.object); }
  };
  std::vector<Queued> byAddress;
  if (std::any_of(queued.begin(), queued.end(),
                  [&](const Ref<GameObject>& r) { return r && belowQueued(*r); })) {
    for (std::size_t i = 0; i < queued.size(); ++i)
      if (const GameObject* o = queued[i].get()) byAddress.push_back({o, i});
    std::sort(byAddress.begin(), byAddress.end());
  }
  std::size_t now = 0;
  auto toldBefore = [&](const GameObject& o) {
    auto at = std::lower_bound(byAddress.begin(), byAddress.end(), Queued{&o, 0});
    return at != byAddress.end() && at->object == &o && at->order < now;
  };
  auto goneWithEarlier = [&](const GameObject& o) {
    for (const Transform* t = o.transform_->parent_; t; t = t->parent_)
      if (toldBefore(t->gameObject())) return true;
    return false;
  };
  std::function<bool(const GameObject&)> skip;
  if (!byAddress.empty()) skip = toldBefore;

  std::vector<std::size_t> told;
  for (; now < queued.size(); ++now) {
    GameObject* o = queued[now].get();
    if (!o || (skip && goneWithEarlier(*o))) continue;
    notifyDestroy(*o, skip);
    told.push_back(now);
  }
  return told;
}

// As destroyTree on each in turn, but each parent's child lists are rebuilt once: mobs leaving a
// parent of two thousand would each shift the lists.
void Engine::destroyTrees(const std::vector<Ref<GameObject>>& queued) {
  if (queued.size() == 1) {
    if (GameObject* o = queued.front().get()) destroyTree(*o);
    return;
  }
  std::vector<std::size_t> told = tellQueued(queued);
  struct Leaving {
    Transform* parent;
    GameObject* object;
  };
  // In queue order, which is also the order they are freed in.
  std::vector<Leaving> leaving;
  leaving.reserve(told.size());
  for (std::size_t i : told)
    if (GameObject* o = queued[i].get()) leaving.push_back({o->transform_->parent_, o});
  // Whole lists queued at once come in a few runs of one parent each: taken as they come, unless a
  // parent comes back in a later run. A sort on addresses would mispredict its way through them.
  constexpr std::size_t kFewRuns = 16;
  std::vector<Transform*> runParents;
  for (std::size_t i = 0; i < leaving.size() && runParents.size() <= kFewRuns; ++i)
    if (i == 0 || leaving[i].parent != leaving[i - 1].parent) runParents.push_back(leaving[i].parent);
  std::sort(runParents.begin(), runParents.end(), std::less<>());
  std::vector<Leaving> byParent;
  bool inRuns = runParents.size() <= kFewRuns &&
                std::adjacent_find(runParents.begin(), runParents.end()) == runParents.end();
  if (!inRuns) {
    byParent = leaving;
    std::stable_sort(byParent.begin(), byParent.end(),
                     [](const Leaving& a, const Leaving& b) { return std::less<>()(a.parent, b.parent); });
  }
  const std::vector<Leaving>& grouped = inRuns ? leaving : byParent;

  std::vector<GameObject*> group;
  std::vector<std::unique_ptr<GameObject>> taken;
  group.reserve(leaving.size());
  taken.reserve(leaving.size());
  for (auto from = grouped.begin(); from != grouped.end();) {
    Transform* parent = from->parent;
    auto to = std::find_if(from, grouped.end(), [&](const Leaving& l) { return l.parent != parent; });
    group.clear();
    for (auto l = from; l != to; ++l) group.push_back(l->object);
    if (group.size() != parent->children_.size()) std::sort(group.begin(), group.end(), std::less<>());
    parent->takeChildren(group, taken);
    parent->gameObject().hierarchyChanged();
    from = to;
  }
  // Freed in queue order, as one at a time would. Each was its parent's child when it was told; should
  // one not have been found there, only what was taken is freed, in the order it was taken.
  assert(taken.size() == leaving.size());
  if (taken.size() != leaving.size()) return;
  for (auto& child : taken) static_cast<void>(child.release());
  for (const Leaving& l : leaving) delete l.object;
}

// Skips the queue: the object and its children are gone when this returns.
void Engine::destroyImmediate(GameObject& object) {
  if (object.sceneRoot_) return;
  destroyTree(object);
}

void Engine::destroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    destroyImmediate(component.gameObject());
    return;
  }
  removeComponent(component, true);
}

void Engine::removeComponent(Component& c, bool /*immediate*/) {
  if (c.live_) {
    c.live_ = false;
    ++c.deactivations_;
    c.onDisable();
  }
  if (c.awoken_) c.onDestroy();
  c.gameObject_->detach(c);
}

// Returns a copy, so callers can destroy roots while walking it.
std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& c : root_->transform_->children_) out.push_back(c.get());
  return out;
}

GameObject* Engine::findObject(std::string_view name) const {
  GameObject* found = nullptr;
  for (auto& r : root_->transform_->children_) {
    r->visit([&](const GameObject& o) {
      // Keeps the first match even if the visit goes on to other branches.
      if (found) return false;
      if (o.name() == name) found = const_cast<GameObject*>(&o);
      return !found;
    });
    if (found) break;
  }
  return found;
}

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
  sceneBuilders()[name] = std::move(builder);
}

// An unknown name returns before anything is torn down. Otherwise old objects go first, the
// systems are told, and the new scene is built in a batch, so its components awake once all of it
// exists.
bool Engine::loadScene(const std::string& name) {
  auto it = sceneBuilders().find(name);
  if (it == sceneBuilders().end()) {
    Log::error("loadScene: no scene named " + name);
    return false;
  }
  for (GameObject* r : roots())
    if (!r->keepAcrossLoads_) destroyTree(*r);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloaded();
  beginBatch();
  it->second(*this);
  endBatch();
  return true;
}

void Engine::applicationPause(bool paused) {
  // Gathered before any handler runs, since a handler may create or destroy objects.
  std::vector<Ref<Component>> all;
  for (GameObject* r : roots())
    r->visit([&](const GameObject& o) {
      for (auto& c : o.components()) all.emplace_back(c.get());
      return true;
    });
  for (auto& ref : all)
    if (Component* c = ref.get(); c && c->live_)
      detail::guarded(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
}

}  // namespace engine
