/*
 * Draws an ImGui inspector over the game, toggled with F2: time controls, the tree of game
 * objects, and the editable transform and components of the selected one. renderOverlay() runs one
 * complete ImGui frame, in which drawWindow() calls drawTree() for each root and drawSelected()
 * for the selection, which in turn calls drawComponent(). The ImGui context is created when the
 * panel is first shown, and until then handleEvent() ignores input. What a component shows comes
 * from describer_, which fills a fresh DebugSheet whenever it is asked. shutdown() releases the
 * renderer, and the destructor destroys the context.
 */
#include "engine/debug/DebugPanel.h"

#include <SDL2/SDL.h>
#include <cxxabi.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtx/euler_angles.hpp>
#include <map>
#include <string>
#include <typeindex>

#include "debug/ImGuiInput.h"
#include "debug/ImGuiRenderer.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/debug/DebugSheet.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {
// A long list (the match's mobs) would cost more to lay out than the frame it sits in.
constexpr int kMaxChildrenListed = 200;
const ImVec4 kDim{0.6f, 0.6f, 0.62f, 1.0f};
const ImVec4 kTeam{1.0f, 0.8f, 0.35f, 1.0f};

// The inverse of eulerDegrees(): it uses the same Y, X, Z product. The extraction yields y first,
// and the result is put back in x, y, z order.
Vec3 eulerOf(Quat q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
  return glm::degrees(Vec3(x, y, z));
}
}  // namespace

// context is null until the panel is first shown, and the other methods use that as the sign that
// ImGui is not set up.
struct DebugPanel::Impl {
  ImGuiContext* context = nullptr;
  ImGuiRenderer renderer;
  ImGuiInput input;
  // Zero means that no font has been built yet, so the first fitFont() builds one.
  float fontScale = 0.0f;
  std::map<std::type_index, std::string> typeNames;
  // The rotation as the user typed it, kept while the transform still has that rotation, so dragging
  // one angle through a pole does not flip the other two.
  Ref<Transform> eulerOf;
  // The transform's rotation when euler was last in step with it; a difference means something
  // else has turned the object.
  Quat eulerRotation{kIdentityRotation};
  Vec3 euler{0.0f};

  // Gives the bare class name, "Foo" for "engine::Foo". Demangling is done once per type because
  // the tree asks for names every frame. References into a std::map survive later insertions, so
  // callers may hold the result.
  const std::string& typeName(const Component& c) {
    auto [it, fresh] = typeNames.try_emplace(typeid(c));
    if (fresh) {
      int status = 0;
      char* full = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
      std::string name = status == 0 && full ? full : typeid(c).name();
      // The demangler allocates its result with malloc; freeing null after a failure does nothing.
      std::free(full);
      auto colon = name.rfind("::");
      it->second = colon == std::string::npos ? name : name.substr(colon + 2);
    }
    return it->second;
  }

  /// The font rasterised at the frame's pixel size, so text stays sharp once the frame is scaled
  /// down into the window.
  void fitFont(float scale) {
    // At scale 2 the font is built at 26 pixels and drawn at a global scale of 0.5, so it still
    // measures 13 points. Tiny changes of scale are ignored because rebuilding the atlas is
    // costly.
    if (std::abs(scale - fontScale) < 0.01f) return;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFontConfig font;
    font.SizePixels = std::round(13.0f * scale);
    io.Fonts->AddFontDefault(&font);
    io.FontGlobalScale = 1.0f / scale;
    renderer.fontChanged();
    fontScale = scale;
  }
};

DebugPanel::DebugPanel(Engine& engine) : System(engine), impl_(std::make_unique<Impl>()) {}

DebugPanel::~DebugPanel() {
  if (impl_->context) ImGui::DestroyContext(impl_->context);
}

void DebugPanel::select(GameObject* object) {
  selected_ = Ref<GameObject>(object);
}

// platformEvent must point to an SDL_Event.
bool DebugPanel::handleEvent(const void* platformEvent) {
  Window* window = engine_.findSystem<Window>();
  if (!impl_->context || !window) return false;
  ImGui::SetCurrentContext(impl_->context);
  return impl_->input.handle(*static_cast<const SDL_Event*>(platformEvent), *window, ImGui::GetIO());
}

void DebugPanel::renderOverlay() {
  // Read before the visibility check, or a hidden panel could not be opened again.
  if (Input* input = engine_.findSystem<Input>(); input && input->keyPressedThisFrame(Key::F2))
    visible_ = !visible_;
  if (!visible_) return;
  Window* window = engine_.findSystem<Window>();
  if (!window || !window->isOpen()) return;

  Impl& im = *impl_;
  if (!im.context) {
    im.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(im.context);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the inspector's layout is written next to the game.
    io.IniFilename = nullptr;
    ImGuiInput::setup(io);
    ImGui::StyleColorsDark();
  }
  // ImGui works on one global current context, so it is selected again before each use.
  ImGui::SetCurrentContext(im.context);
  ImGuiIO& io = ImGui::GetIO();
  float scale = window->framePixelsPerPoint();
  // Has to come before prepare() and NewFrame(), as the atlas must not change in the middle of a
  // frame.
  im.fitFont(scale);
  // Leaving before NewFrame() keeps NewFrame() and Render() paired.
  if (!im.renderer.prepare()) return;
  // Layout is in points: a frame 1280 pixels wide at scale 2 is laid out as 640, and the
  // framebuffer scale turns it back into pixels for drawing.
  io.DisplaySize = ImVec2(float(window->frameWidth()) / scale, float(window->frameHeight()) / scale);
  io.DisplayFramebufferScale = ImVec2(scale, scale);
  // Unscaled time keeps the panel responsive at time scale 0. ImGui requires a step above zero,
  // hence the floor.
  io.DeltaTime = std::max(engine_.time().unscaledDeltaTime(), 1e-4f);

  ImGui::NewFrame();
  drawWindow();
  ImGui::Render();
  im.input.frameDone(io);
  window->beginFrame();
  im.renderer.draw(*ImGui::GetDrawData(), window->frameHeight());
}

// Skips the release once the window is gone or closed. The context stays until the destructor.
void DebugPanel::shutdown() {
  if (Window* w = engine_.findSystem<Window>(); w && w->isOpen()) impl_->renderer.release();
}

void DebugPanel::drawWindow() {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(6, 6), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(std::min(340.0f, io.DisplaySize.x - 12), io.DisplaySize.y - 12),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.88f);
  // ImGui wants End() even when Begin() returns false for a collapsed window.
  if (!ImGui::Begin("DebugPanel  (F2)")) {
    ImGui::End();
    return;
  }
  Time& time = engine_.time();
  float scale = time.timeScale();
  ImGui::SetNextItemWidth(140);
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) time.setTimeScale(scale);
  ImGui::SameLine();
  if (ImGui::SmallButton("x0")) time.setTimeScale(0.0f);
  ImGui::SameLine();
  if (ImGui::SmallButton("x1")) time.setTimeScale(1.0f);
  // The delta is in seconds, so 0.016 is shown as 16.0 ms.
  ImGui::Text("game time %.1f s   frame %.1f ms", time.time(), 1000.0 * time.unscaledDeltaTime());

  ImGui::BeginChild("scene", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.5f), true);
  for (GameObject* root : engine_.roots()) drawTree(*root, 0);
  ImGui::EndChild();

  // selected_ is a weak reference: once the object is destroyed it gives null, and the hint
  // appears instead.
  if (GameObject* selected = selected_.get()) {
    drawSelected(*selected);
  } else {
    ImGui::TextColored(kDim, "Select an object in the tree.");
  }
  ImGui::End();
}

void DebugPanel::drawTree(GameObject& object, int depth) {
  Impl& im = *impl_;
  Transform& t = object.transform();
  std::string components;
  std::optional<int> team;
  for (const auto& c : object.components()) {
    if (c.get() == &t) continue;
    components += (components.empty() ? "" : ", ") + im.typeName(*c);
    // The first component that reports a team decides, and those after it are not described. The
    // rest of the sheet is unused here.
    if (describer_ && !team) {
      DebugSheet sheet;
      describer_(*c, sheet);
      team = sheet.teamID;
    }
  }

  // The labels below are the same for every object, so the address is what tells their widgets
  // apart.
  ImGui::PushID(&object);
  bool active = object.activeSelf();
  if (ImGui::Checkbox("##active", &active)) object.setActive(active);
  ImGui::SameLine();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick |
                             ImGuiTreeNodeFlags_SpanAvailWidth;
  if (t.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_ == &object) flags |= ImGuiTreeNodeFlags_Selected;
  // The checkbox edits the object's own flag, while dimming also reflects inactive ancestors. Any
  // edit has been applied by now, so this test and the one at the pop agree, as the style stack
  // requires.
  if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, kDim);
  bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name().c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  // Refers to the last item drawn, so it must directly follow the tree node. A click that opens or
  // closes the node does not select it.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&object);
  if (team) {
    ImGui::SameLine();
    ImGui::TextColored(kTeam, "team %d", *team);
  }
  if (!components.empty()) {
    ImGui::SameLine();
    ImGui::TextColored(kDim, "%s", components.c_str());
  }
  if (open) {
    // With 250 children, 200 are drawn and the last line reads "... 50 more".
    int shown = std::min(t.childCount(), kMaxChildrenListed);
    for (int i = 0; i < shown; ++i) drawTree(t.getChild(i).gameObject(), depth + 1);
    if (t.childCount() > shown) ImGui::TextColored(kDim, "... %d more", t.childCount() - shown);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

void DebugPanel::drawSelected(GameObject& object) {
  Impl& im = *impl_;
  ImGui::BeginChild("selected");
  bool active = object.activeSelf();
  if (ImGui::Checkbox("##selectedActive", &active)) object.setActive(active);
  ImGui::SameLine();
  ImGui::Text("%s", object.name().c_str());

  Transform& t = object.transform();
  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
    Vec3 p = t.localPosition();
    // The widget edits a copy, and the setter is called only on a change, so that the transform
    // marks its subtree dirty.
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.setLocalPosition(p);
    // Angles are extracted again only for another transform or a rotation changed from outside.
    // Otherwise an x of 100 would come back as 80, with y and z both turned by 180.
    if (im.eulerOf != &t || im.eulerRotation != t.localRotation()) {
      im.eulerOf = Ref<Transform>(t);
      im.euler = eulerOf(t.localRotation());
    }
    if (ImGui::DragFloat3("rotation", &im.euler.x, 0.5f)) t.setLocalRotation(eulerDegrees(im.euler));
    // Read back after the edit, so the next frame finds the rotation unchanged and keeps the typed
    // angles.
    im.eulerRotation = t.localRotation();
    Vec3 s = t.localScale();
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.setLocalScale(s);
    Vec3 w = t.position();
    ImGui::TextColored(kDim, "world %.2f, %.2f, %.2f", w.x, w.y, w.z);
  }
  // Serves as the ImGui ID, so two components of the same type get separate widgets. The transform
  // is skipped and takes no number.
  int index = 0;
  for (const auto& c : object.components())
    if (c.get() != &t) drawComponent(*c, index++);
  ImGui::EndChild();
}

void DebugPanel::drawComponent(Component& component, int index) {
  ImGui::PushID(index);
  const std::string& name = impl_->typeName(component);
  if (!ImGui::CollapsingHeader(name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
    // Each way out must pop the ID pushed above.
    ImGui::PopID();
    return;
  }
  bool enabled = component.enabled();
  if (ImGui::Checkbox("enabled", &enabled)) component.setEnabled(enabled);
  DebugSheet sheet;
  if (describer_) describer_(component, sheet);
  if (sheet.teamID) ImGui::TextColored(kTeam, "team %d", *sheet.teamID);
  for (const DebugSheet::Field& f : sheet.fields) {
    const char* label = f.name.c_str();
    // Each field holds a pointer to the value it edits, and its type picks the widget. The widget
    // writes straight through the pointer, without a setter. The clamp flag holds typed numbers to
    // the field's range too, not just dragged ones.
    std::visit(
        [&](auto* v) {
          using T = std::remove_pointer_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>)
            ImGui::DragInt(label, v, 0.2f, int(f.min), int(f.max), "%d", ImGuiSliderFlags_AlwaysClamp);
          if constexpr (std::is_same_v<T, float>)
            ImGui::DragFloat(label, v, 0.02f, f.min, f.max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
          if constexpr (std::is_same_v<T, bool>) ImGui::Checkbox(label, v);
          if constexpr (std::is_same_v<T, Vec3>) ImGui::DragFloat3(label, &v->x, 0.05f);
          if constexpr (std::is_same_v<T, std::string>) ImGui::InputText(label, v);
        },
        f.value);
  }
  for (const DebugSheet::Shown& s : sheet.shown)
    ImGui::TextColored(kDim, "%s: %s", s.name.c_str(), s.text.c_str());
  for (std::size_t i = 0; i < sheet.commands.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    // The command runs at once, while the ImGui frame is still being built.
    if (ImGui::Button(sheet.commands[i].label.c_str())) sheet.commands[i].run();
  }
  ImGui::PopID();
}

}  // namespace engine
