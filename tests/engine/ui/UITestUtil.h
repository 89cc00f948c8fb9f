/*
 * Builds UI trees in code and drives them with queued pointer events. A test makes a canvas, hangs
 * widgets under it, then queues input and runs frames. Screen, event system, input and draw list
 * are reached through static calls, so set-up and tear-down reset them around each test.
 */
#pragma once
// A headless engine with a screen size, and helpers that build widgets in code.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/input/Pointer.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UI.h"

namespace sc::test {

class UITest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(540, 1170);
    ui::EventSystem::Reset();
    Input::Reset();
  }
  void TearDown() override {
    Draw2D::Clear();
    EngineTest::TearDown();
  }
  // Creates the object without a parent, so each canvas is the root of its own tree.
  ui::Canvas* MakeCanvas(const std::string& name, int sortOrder = 0, float match = 0.5f) {
    GameObject* go = world().CreateGameObject(name);
    go->AddComponent<ui::RectTransform>();
    auto* c = go->AddComponent<ui::Canvas>();
    c->sortOrder = sortOrder;
    c->match = match;
    return c;
  }
  // A centred-anchor widget with an Image (a raycast target) unless `image` is false.
  GameObject* MakeWidget(Component* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}, bool image = true) {
    return MakeWidget(parent->gameObject(), name, pos, size, image);
  }
  GameObject* MakeWidget(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}, bool image = true) {
    GameObject* go = world().CreateGameObject(name, parent->transform());
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (image) go->AddComponent<ui::Image>();
    return go;
  }
  static ui::RectTransform* RT(GameObject* go) { return go->GetComponent<ui::RectTransform>(); }
  // Only queues the event; the test must run a frame afterwards.
  void Pointer(PointerPhase phase, Vec2 at, int id = 0) { Input::Queue({id, phase, at}); }
  // Press and release are both queued before the single frame. To hold a press across frames, call
  // Pointer and Frame separately.
  void Tap(Vec2 at, int id = 0) {
    Pointer(PointerPhase::Down, at, id);
    Pointer(PointerPhase::Up, at, id);
    Frame();
  }
};

}  // namespace sc::test
