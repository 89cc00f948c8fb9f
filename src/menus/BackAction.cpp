/*
 * Turns one back press into one step back, mostly by pressing the on-screen button that would do
 * the same, so its handler runs as after a tap. Back tests the candidates in a fixed order and
 * stops at the first that is open. The settings panel is the exception: it is simply deactivated.
 */
#include "menus/BackAction.h"

#include "casting/MenuGame.h"
#include "core/Game.h"
#include "engine/input/Pointer.h"
#include "menus/MenuHome.h"
#include "menus/SpellDexManager.h"
#include "services/KXManager.h"
#include "services/KXRatePopup.h"
#include "services/SettingManager.h"

namespace Oxvale {

SC_REGISTER(BackAction, KXBehaviour) {}

namespace {
// A hidden or disabled button counts as not pressed, so Back then reports false.
bool Press(sc::ui::Button* b) {
  if (!b || !b->gameObject()->activeInHierarchy() || !b->IsInteractable()) return false;
  b->Press();
  return true;
}
}  // namespace

void BackAction::Update() {
  if (sc::Input::backPressed()) Back();
}

bool BackAction::Back() {
  if (sc::Input::captured()) return false;
  if (auto* k = Brisklib::KXManager::instance.get()) {
    if (auto* s = k->settingManager.get(); s && s->content && s->content->activeInHierarchy()) {
      s->content->SetActive(false);
      return true;
    }
  }
  Game* game = GAME.get();
  if (!game) return false;
  if (auto* rp = game->ratePopup.get()) {
    // An open window ends the search even if its button refuses the press, so nothing beneath it
    // reacts.
    if (rp->_improvementWindow && rp->_improvementWindow->activeInHierarchy()) return Press(rp->_bImprovementSubmit.get());
    if (rp->_starsWindow && rp->_starsWindow->activeInHierarchy()) return Press(rp->_bStarClose.get());
  }
  switch (game->state()) {
    case Game::States::Playing: return game->menuGame && Press(game->menuGame->bBack.get());
    case Game::States::Home: {
      // A panel of the home screen goes back to the home panel through its own back button.
      MenuHome* h = game->menuHome.get();
      if (!h) return false;
      auto open = [](const sc::Ref<sc::GameObject>& g) { return g && g->activeInHierarchy(); };
      // The dex's coin popup closes first.
      if (SpellDexManager* dex = game->dexManager.get(); dex && open(dex->popUpCoin)) return Press(dex->bClose.get());
      if (open(h->baseDex)) return Press(h->bHomeDex.get());
      if (open(h->baseDifficulty)) return Press(h->bHomeDifficulty.get());
      if (open(h->baseSelect)) return Press(h->bBackHome.get());
      return false;
    }
    default: return false;
  }
}

}  // namespace Oxvale
