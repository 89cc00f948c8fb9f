#include "core/Game.h"

#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "menus/BackAction.h"
#include "menus/MenuHome.h"
#include "menus/MenuLose.h"
#include "menus/MenuWin.h"
#include "menus/SpellDexManager.h"
#include "services/ABTestingManager.h"
#include "services/KXConfig.h"
#include "services/KXManager.h"
#include "services/KXRatePopup.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(Game, KXBehaviour) {
  t.Field("ratePopup", &Game::ratePopup);
  t.Field("menuHome", &Game::menuHome);
  t.Field("menuGame", &Game::menuGame);
  t.Field("menuLose", &Game::menuLose);
  t.Field("menuWin", &Game::menuWin);
  t.Field("dexManager", &Game::dexManager);
  t.Field("currentDifficulty", &Game::currentDifficulty);
  t.Method("Win", &Game::Win);
  t.Method("Lose", &Game::Lose);
}

void Game::Awake() {
  KXBehaviour::Awake();
  GAME = sc::Ref<Game>(this);
  // Escape, the desktop's back key, acts on the game's screens.
  if (!GetComponent<BackAction>()) gameObject()->AddComponent<BackAction>();
}

void Game::Start() {
  // The popup lives with the service root, which survives scenes, so a scene cannot point at
  // it: take the facade's own when none is authored. Before the first Home, whose level reset
  // may ask for it.
  if (!ratePopup && KXMANAGER) ratePopup = sc::Ref<Brisklib::KXRatePopup>(KXMANAGER->GetComponentInChildren<Brisklib::KXRatePopup>(true));
  set_state(States::Home);
  if (KXMANAGER && KXMANAGER->kxConfig) KXMANAGER->kxConfig->SoundEffect = true;
  if (ratePopup) {
    ratePopup->onComplete.Subscribe(this, [](bool finished) {
      if (finished && PLAYER) PLAYER->ManageCoins(500);
    });
  }
}

void Game::set_state(States s) {
  if (s == _state) return;
  const States previous = _state;
  _state = s;
  // Leaving a level for Home (the HUD's Home button) ends it, as a loss for the record.
  if (previous == States::Playing && s == States::Home && KXMANAGER) KXMANAGER->OnGameFinished(false, 0);
  onStateChange.Raise(s);
  switch (s) {
    case States::None: break;
    case States::Home: EnterHome(); break;
    case States::Playing: EnterPlaying(); break;
    case States::Lose: EnterLose(); break;
    case States::Win: EnterWin(); break;
  }
}

void Game::Win() {
  if (!GAME || GAME->state() != States::Playing) return;
  set_state(States::Win);
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Win", 1, 1, "", 0.03f);
}

void Game::Lose() {
  if (!GAME || GAME->state() != States::Playing) return;
  set_state(States::Lose);
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Lose", 1, 1, "", 0.03f);
}

void Game::EnterHome() {
  HideAllMenus();
  if (menuHome) menuHome->Display();
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetEnabled(false);
  Reset();
}

void Game::EnterPlaying() {
  if (KXMANAGER && DATAMANAGER) KXMANAGER->OnGameStarted(DATAMANAGER->GetLevel());
  HideAllMenus();
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetEnabled(true);
  if (menuGame) menuGame->Display();
  if (!map) {
    // Nothing to play (no map template loads): the empty level is cleared, never endless.
    sc::Log::Warning("Game: this level has no map; it counts as cleared");
    InvokeCallback(0.5f, [this] { Win(); });
  }
}

void Game::EnterLose() {
  if (KXMANAGER) KXMANAGER->OnGameFinished(false, 0);
  HideAllMenus();
  if (menuLose) menuLose->Display();
}

void Game::EnterWin() {
  if (RESOURCESMANAGER) RESOURCESMANAGER->mapLast = sc::Ref<Map>();
  if (KXMANAGER) KXMANAGER->OnGameFinished(true, 0);
  if (DATAMANAGER) DATAMANAGER->NextLevel();
  HideAllMenus();
  if (menuWin) menuWin->Display();
}

void Game::Reset() {
  if (map) {
    sc::GameObject* old = map->gameObject();
    map = sc::Ref<Map>();
    // At once, so the new map's steps and enemies are the only ones anybody finds.
    sc::World::Current().DestroyImmediate(old);
  }
  if (CAM) {
    if (CAM->kxCamera) CAM->kxCamera->gameObject()->SetActive(true);
    if (CAM->camCutscene) CAM->camCutscene->SetActive(false);
  }
  Map* tmpl = RESOURCESMANAGER ? RESOURCESMANAGER->GetMap() : nullptr;
  if (!tmpl) {
    sc::Log::Error("Game: no map template for this level; the level stays empty");
  } else {
    Map* m = sc::Instantiate(tmpl, transform());
    map = sc::Ref<Map>(m);
  }
  if (DATAMANAGER && DATAMANAGER->GetLevel() >= 5 && ratePopup) ratePopup->Show(-1);
}

void Game::HideAllMenus() {
  if (menuHome) menuHome->Hide();
  if (menuGame) menuGame->Hide();
  if (menuLose) menuLose->Hide();
  if (menuWin) menuWin->Hide();
}

bool Game::IsSample(const std::string& name) const {
  return KXMANAGER && KXMANAGER->abTestingManager && KXMANAGER->abTestingManager->IsPlayerSample(name);
}
bool Game::AB_HardMode() const { return IsSample("hardmode"); }
bool Game::AB_VeryHardMode() const { return IsSample("very-hardmode"); }
bool Game::AB_ChooseDifficulty() const { return IsSample("choose-difficulty"); }

}  // namespace Oxvale
