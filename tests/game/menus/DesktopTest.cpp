// The desktop's back key (Escape) acting on the game's screens.
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "menus/BackAction.h"
#include "services/SettingManager.h"

namespace Oxvale::test {

namespace {
class DesktopTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    StartGame();
  }
  void PressBack() {
    sc::Input::QueueBack();
    Frame(2);
  }
  Brisklib::SettingManager* settings() const { return KXBehaviour::KXMANAGER->settingManager.get(); }
};
}  // namespace

TEST_F(DesktopTest, BackClosesTheSettingsPanelThenLeavesTheLevel) {
  ASSERT_NE(settings(), nullptr);
  settings()->Show();
  Frame();
  ASSERT_TRUE(Active(settings()->content.get()));
  PressBack();
  EXPECT_FALSE(Active(settings()->content.get()));
  EXPECT_EQ(game()->state(), Game::States::Home) << "at home with nothing open, back does nothing";

  game()->set_state(Game::States::Playing);
  Frame();
  // The panel over the level closes first; the next back leaves the level like the HUD's Home.
  settings()->Show();
  PressBack();
  EXPECT_FALSE(Active(settings()->content.get()));
  EXPECT_EQ(game()->state(), Game::States::Playing);
  PressBack();
  Frame(30);
  EXPECT_EQ(game()->state(), Game::States::Home);
}

TEST_F(DesktopTest, BackIsIgnoredWhileAFullScreenLayerHoldsThePointer) {
  game()->set_state(Game::States::Playing);
  Frame();
  auto* back = game()->GetComponent<BackAction>();
  ASSERT_NE(back, nullptr);
  sc::Input::SetCaptured(true);
  EXPECT_FALSE(back->Back());
  EXPECT_EQ(game()->state(), Game::States::Playing);
  sc::Input::SetCaptured(false);
  EXPECT_TRUE(back->Back());
}

}  // namespace Oxvale::test
