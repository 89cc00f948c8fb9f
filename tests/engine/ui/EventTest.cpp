// Pointer routing: which widget gets down, enter, exit, up and click, and buttons and toggles.
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/ui/Selectable.h"

namespace sc::test {
namespace {

// Recorders are created by the world and get no arguments, so they find the running test's log
// through this pointer. It is null outside a test, and Log then writes nothing.
std::vector<std::string>* g_log = nullptr;

// Writes "Name:event" for every pointer event it receives.
class Recorder : public Behaviour,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IPointerEnterHandler,
                 public ui::IPointerExitHandler,
                 public ui::IPointerClickHandler {
 public:
  void OnPointerDown(const ui::PointerEventData&) override { Log("down"); }
  void OnPointerUp(const ui::PointerEventData& d) override {
    Log("up");
    lastUp = d;
  }
  void OnPointerEnter(const ui::PointerEventData&) override { Log("enter"); }
  void OnPointerExit(const ui::PointerEventData&) override { Log("exit"); }
  void OnPointerClick(const ui::PointerEventData&) override { Log("click"); }
  // Kept so a test can look at the data of the last release, such as which widget was pressed and
  // which was hit.
  ui::PointerEventData lastUp;

 private:
  void Log(const char* e) {
    if (g_log) g_log->push_back(gameObject()->name() + ":" + e);
  }
};

// Every test gets a fresh canvas and log. Recorded makes a widget that writes its pointer events
// to that log, so a test can compare the whole order of events in one go.
class EventTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    g_log = &log;
    Screen::SetSize(1248, 2688);  // canvas units are pixels
    canvas = MakeCanvas("Canvas");
  }
  void TearDown() override {
    // Cleared before the base class tears down, so a recorder that still gets an event there
    // cannot add it to the log.
    g_log = nullptr;
    UITest::TearDown();
  }
  GameObject* Recorded(Component* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}) {
    return Recorded(parent->gameObject(), name, pos, size);
  }
  GameObject* Recorded(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}) {
    GameObject* go = MakeWidget(parent, name, pos, size);
    go->AddComponent<Recorder>();
    return go;
  }
  // Canvas positions count from the centre, pointer positions from a corner. Half of 1248 by 2688
  // is added, so (-300, 0) becomes (324, 1344).
  Vec2 At(Vec2 canvasPos) const { return canvasPos + Vec2(624, 1344); }
  std::vector<std::string> log;
  ui::Canvas* canvas = nullptr;
};

// The widgets are 200 wide, so A covers x from -400 to -200 and B from 200 to 400, which leaves 0
// between them. The release over B still goes to A, but neither gets a click, because press and
// release hit different widgets.
TEST_F(EventTest, ReleaseGoesToThePressedWidgetAndEnterFollowsTheFinger) {
  GameObject* a = Recorded(canvas, "A", {-300, 0});
  GameObject* b = Recorded(canvas, "B", {300, 0});
  Frame();
  Pointer(PointerPhase::Down, At({-300, 0}));
  Pointer(PointerPhase::Move, At({-250, 10}));  // still on A: nothing new
  Pointer(PointerPhase::Move, At({0, 0}));      // between: leaves A
  Pointer(PointerPhase::Move, At({300, 0}));    // onto B while held
  Pointer(PointerPhase::Up, At({300, 0}));
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}));
  EXPECT_EQ(a->GetComponent<Recorder>()->lastUp.pointerPress, a);
  // The up event carries both ends of the gesture: the pressed widget A and the widget B under the
  // finger at release.
  EXPECT_EQ(a->GetComponent<Recorder>()->lastUp.hit, b);

  log.clear();
  Tap(At({300, 50}));
  EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:click", "B:exit"}));

  log.clear();
  Pointer(PointerPhase::Down, At({300, 0}));
  Pointer(PointerPhase::Cancel, At({300, 0}));
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:exit"})) << "a cancelled press does not click";

  log.clear();
  // The point lies far above both widgets, so nothing may be logged.
  Tap(At({0, 900}));
  EXPECT_TRUE(log.empty()) << "empty space";
}

TEST_F(EventTest, EventsBubbleToTheNearestHandlerAndSiblingsShareTheParent) {
  // A disk with two point images and no handler of their own.
  GameObject* disk = MakeWidget(canvas, "Disk", {0, 0}, {800, 400}, false);
  disk->AddComponent<Recorder>();
  // This point has no recorder, so a press on it goes up to the disk. P1 has its own and receives
  // events itself.
  MakeWidget(disk, "P0", {-200, 0});
  GameObject* p1 = Recorded(disk, "P1", {200, 0});
  Frame();
  Pointer(PointerPhase::Down, At({-200, 0}));
  Pointer(PointerPhase::Move, At({200, 0}));
  // The disk was pressed but the release lands on P1, which handles clicks itself, so the expected
  // log holds no click.
  Pointer(PointerPhase::Up, At({200, 0}));
  Frame();
  // The disk is entered once; P1 is entered below it; the up goes to the disk (pressed).
  EXPECT_EQ(log, (std::vector<std::string>{"Disk:enter", "Disk:down", "P1:enter", "Disk:up", "P1:exit", "Disk:exit"}));

  // A disabled handler is skipped: the event goes further up.
  log.clear();
  p1->GetComponent<Recorder>()->SetEnabled(false);
  Tap(At({200, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Disk:enter", "Disk:down", "Disk:up", "Disk:click", "Disk:exit"}));
}

// Four widgets overlap at the centre. The expected order from the front is Top on the canvas with
// sort order 5, then Over before Under because the later sibling is drawn on top, then Back with
// sort order -1.
TEST_F(EventTest, TopmostTargetWinsBySortOrderThenDrawOrder) {
  ui::Canvas* front = MakeCanvas("Front", 5);
  ui::Canvas* back = MakeCanvas("Back", -1);  // created later, drawn first
  Recorded(back, "Back", {0, 0});
  GameObject* under = Recorded(canvas, "Under", {0, 0});
  GameObject* over = Recorded(canvas, "Over", {0, 0});
  GameObject* top = Recorded(front, "Top", {0, 0});
  Frame();
  EXPECT_EQ(ui::EventSystem::RaycastTop(At({0, 0})), top);
  auto all = ui::UI::RaycastAll(At({0, 0}));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1]->gameObject(), over);
  EXPECT_EQ(all[2]->gameObject(), under);
  EXPECT_EQ(all[3]->gameObject()->name(), "Back");

  // Takes Top out for the rest of the test, which is why the later checks start from Over.
  top->GetComponent<ui::Image>()->raycastTarget = false;
  EXPECT_EQ(ui::EventSystem::RaycastTop(At({0, 0})), over);
  auto* group = canvas->gameObject()->AddComponent<ui::CanvasGroup>();
  // The group covers the whole canvas, so Under and Over both let the ray through and only Back is
  // left.
  group->blocksRaycasts = false;
  Frame();
  EXPECT_EQ(ui::EventSystem::RaycastTop(At({0, 0}))->name(), "Back");
  over->SetActive(false);
  group->blocksRaycasts = true;
  Frame();
  EXPECT_EQ(ui::EventSystem::RaycastTop(At({0, 0})), under) << "inactive objects are not hit";
  (void)back;
}

TEST_F(EventTest, NonInteractableButtonGetsNoClickAndShieldsWhatIsBehind) {
  // Twice the button's size, so it sticks out on all sides: (0, 0) hits the button and (150, 150)
  // only this widget.
  GameObject* behind = Recorded(canvas, "Behind", {0, 0}, {400, 400});
  GameObject* bgo = MakeWidget(canvas, "Button", {0, 0});
  auto* button = bgo->AddComponent<ui::Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  Frame();
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  Tap(At({0, 0}));
  Frame();
  EXPECT_EQ(clicks, 1);
  // The log has not been cleared since the start, so this covers the tap on the working button as
  // well as the one on the disabled button.
  EXPECT_TRUE(log.empty()) << "the widget behind the button gets nothing";
  EXPECT_EQ(bgo->GetComponent<ui::Image>()->tint(), button->disabledColor);

  // A canvas group that is not interactable disables the buttons inside it.
  button->interactable = true;
  auto* group = canvas->gameObject()->AddComponent<ui::CanvasGroup>();
  // The button's own flag is true again, so only the group can be what holds the click back.
  group->interactable = false;
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsInteractable());
  group->interactable = true;
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 2);

  // Pressed tint while held over the button, normal once released.
  Pointer(PointerPhase::Down, At({0, 0}));
  // The tint is read after a frame has run, both while pressed and after the release.
  Frame();
  EXPECT_EQ(bgo->GetComponent<ui::Image>()->tint(), button->pressedColor);
  Pointer(PointerPhase::Up, At({0, 0}));
  Frame();
  EXPECT_EQ(bgo->GetComponent<ui::Image>()->tint(), button->normalColor);
  // Around the button the widget behind still answers.
  Tap(At({150, 150}));
  EXPECT_EQ(log.back(), "Behind:exit");
  (void)behind;

  // While a full-screen layer holds the pointer, taps never reach the widgets.
  const int before = clicks;
  // Capture must stop taps on the button and on the widget behind it alike. The last tap shows
  // that clicks return once it is lifted.
  Input::SetCaptured(true);
  log.clear();
  Tap(At({0, 0}));
  Tap(At({150, 150}));
  EXPECT_EQ(clicks, before);
  EXPECT_TRUE(log.empty());
  Input::SetCaptured(false);
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, before + 1);
}

TEST_F(EventTest, ToggleFlipsOnClickAndShowsItsGraphic) {
  GameObject* tgo = MakeWidget(canvas, "Toggle", {0, 0});
  GameObject* check = MakeWidget(tgo, "Check", {0, 0}, {50, 50});
  // The check mark lies over the middle of the toggle. Without this it would be the topmost hit in
  // place of the toggle itself.
  check->GetComponent<ui::Image>()->raycastTarget = false;
  auto* toggle = tgo->AddComponent<ui::Toggle>();
  toggle->graphic = check->GetComponent<ui::Image>();
  std::vector<bool> values;
  toggle->onValueChanged.Subscribe([&](bool on) { values.push_back(on); });
  Frame();
  EXPECT_TRUE(check->GetComponent<ui::Image>()->enabled());
  Tap(At({0, 0}));
  Tap(At({0, 0}));
  Tap(At({0, 0}));
  // A toggle starts switched on, so the first of three taps reports false.
  EXPECT_EQ(values, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(check->GetComponent<ui::Image>()->enabled());
  // The second argument holds back the change callback, yet the graphic must still follow the new
  // value.
  toggle->SetIsOn(true, false);
  EXPECT_EQ(values.size(), 3u) << "silent set";
  EXPECT_TRUE(check->GetComponent<ui::Image>()->enabled());
  toggle->interactable = false;
  // With interactable off the tap must leave the value alone, so it stays true from the silent
  // set.
  Tap(At({0, 0}));
  EXPECT_TRUE(toggle->isOn);
}

TEST_F(EventTest, HandlerDestroyingWidgetsMidEventIsSafe) {
  GameObject* a = Recorded(canvas, "A", {0, 0});
  auto* button = a->AddComponent<ui::Button>();
  // The click handler destroys its own widget while the click is still being delivered, with a
  // recorder on the same object.
  button->onClick.Subscribe([&] { world().DestroyImmediate(a); });
  Frame();
  Tap(At({0, 0}));
  // Nothing is left at this point for the second tap, so the press is logged just once.
  Tap(At({0, 0}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "A:down"), 1);
}

}  // namespace
}  // namespace sc::test
