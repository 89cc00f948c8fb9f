#include "menus/MenuLose.h"

#include "core/Game.h"

namespace Oxvale {

SC_REGISTER(MenuLose, AMenu) {
  t.Field("bRetry", &MenuLose::bRetry);
  t.Field("bSkip", &MenuLose::bSkip);
}

void MenuLose::Start() {
  if (bRetry) {
    bRetry->onClick.Subscribe(this, [] {
      ShowInterstitialThen([] {
        PlayButtonSound();
        if (GAME) GAME->set_state(Game::States::Home);
      });
    });
  }
  if (bSkip) {
    bSkip->onClick.Subscribe(this, [] {
      ShowRewardedThen([](bool granted) {
        if (!granted) return;
        PlayButtonSound();
        // The state itself, not Win(): a skip counts as a win without the "Win" sound.
        if (GAME) GAME->set_state(Game::States::Win);
      });
    });
  }
}

}  // namespace Oxvale
