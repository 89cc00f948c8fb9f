#include "core/KXBehaviour.h"

#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/ResourcesManager.h"
#include "engine/render/Screen.h"
#include "services/KXManager.h"

namespace Oxvale {

sc::Ref<Game> KXBehaviour::GAME;
sc::Ref<DataManager> KXBehaviour::DATAMANAGER;
sc::Ref<ResourcesManager> KXBehaviour::RESOURCESMANAGER;
sc::Ref<Brisklib::KXManager> KXBehaviour::KXMANAGER;
sc::Ref<Player> KXBehaviour::PLAYER;
sc::Ref<Cam> KXBehaviour::CAM;

SC_REGISTER(KXBehaviour, sc::Behaviour) {}
SC_REGISTER(Shortcut, KXBehaviour) {}

Game* KXBehaviour::game() const { return GAME.get(); }
DataManager* KXBehaviour::dataManager() const { return DATAMANAGER.get(); }
ResourcesManager* KXBehaviour::resourcesManager() const { return RESOURCESMANAGER.get(); }
Brisklib::KXManager* KXBehaviour::kxManager() const { return KXMANAGER.get(); }
Player* KXBehaviour::player() const { return PLAYER.get(); }
Cam* KXBehaviour::cam() const { return CAM.get(); }

void KXBehaviour::set_game(Game* g) { GAME = sc::Ref<Game>(g); }
void KXBehaviour::set_dataManager(DataManager* d) { DATAMANAGER = sc::Ref<DataManager>(d); }
void KXBehaviour::set_resourcesManager(ResourcesManager* r) { RESOURCESMANAGER = sc::Ref<ResourcesManager>(r); }
void KXBehaviour::set_player(Player* p) { PLAYER = sc::Ref<Player>(p); }
void KXBehaviour::set_cam(Cam* c) { CAM = sc::Ref<Cam>(c); }

void KXBehaviour::Awake() {
  if (!KXMANAGER) KXMANAGER = Brisklib::KXManager::instance;
}

void KXBehaviour::OnApplicationQuit() { isQuitting = true; }

void KXBehaviour::OnDestroy() {
  // The world's own flag covers components destroyed by the shutdown without a quit hook.
  if (isQuitting || sc::World::Current().isQuitting()) return;
  OnDestroyNotQuitting();
}

void KXBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  if (!lambda) return;
  StartCoroutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

sc::Task KXBehaviour::_InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  if (unscaleTIme) co_await sc::WaitForSecondsRealtime(delay);
  else co_await sc::WaitForSeconds(delay);
  if (lambda) lambda();
}

float KXBehaviour::ScreenScaleW() { return float(sc::Screen::width()) / kReferenceWidth; }
float KXBehaviour::ScreenScaleH() { return float(sc::Screen::height()) / kReferenceHeight; }

}  // namespace Oxvale
