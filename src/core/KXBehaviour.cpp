/*
 * Gives game components shared access to the main objects, a teardown hook that stays quiet during
 * shutdown, delayed callbacks and text entry. The main objects are static references, filled as
 * those objects wake, so a component can reach them without a scene link but must test them first.
 * Delays and keyboard waits run as coroutines started on the component that asked for them.
 */
#include "core/KXBehaviour.h"

#include <algorithm>

#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/ResourcesManager.h"
#include "engine/platform/Keyboard.h"
#include "engine/render/Screen.h"
#include "services/KXManager.h"

namespace Oxvale {

// One set for all components, empty until assigned. Cam, DataManager and Game each assign
// themselves in Awake, so the latest one to wake is the one everybody sees.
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
  // Fills the reference only while it is empty. Overrides of Awake should call this first, as Cam,
  // DataManager and Game do, so that KXMANAGER is looked up before their own code runs.
  if (!KXMANAGER) KXMANAGER = Brisklib::KXManager::instance;
}

void KXBehaviour::OnApplicationQuit() { isQuitting = true; }

void KXBehaviour::OnDestroy() {
  // The world's own flag covers components destroyed by the shutdown without a quit hook.
  if (isQuitting || sc::World::Current().isQuitting()) return;
  // Cleanup that touches other objects belongs in this hook, because during shutdown they may
  // already be gone. A subclass that overrides OnDestroy without calling this version never
  // reaches it.
  OnDestroyNotQuitting();
}

void KXBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  if (!lambda) return;
  StartCoroutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

// The callback is taken by value so that the coroutine owns it; a reference would dangle once the
// caller returned during the wait.
sc::Task KXBehaviour::_InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  if (unscaleTIme) co_await sc::WaitForSecondsRealtime(delay);
  else co_await sc::WaitForSeconds(delay);
  if (lambda) lambda();
}

void KXBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text, int keyboardType,
                               bool autocorrection, bool multiline, bool secure, bool alert,
                               const std::string& textPlaceholder, int characterLimit) {
  // One action and one session are kept per component, so a second call replaces both. If no
  // keyboard opens, no wait starts and the action is not called.
  _keyboardAction = std::move(action);
  sc::KeyboardOptions o;
  // A number outside the enum's range, such as -1, falls back to Default instead of being cast to
  // a value that does not exist.
  o.type = keyboardType >= 0 && keyboardType <= int(sc::KeyboardType::Search) ? sc::KeyboardType(keyboardType)
                                                                              : sc::KeyboardType::Default;
  o.autocorrection = autocorrection;
  o.multiline = multiline;
  o.secure = secure;
  o.alert = alert;
  o.placeholder = textPlaceholder;
  o.characterLimit = std::max(0, characterLimit);
  _keyboard = sc::OnScreenKeyboard::Open(text, o);
  if (_keyboard) StartCoroutine(WaitKeyboardDone());
}

sc::Task KXBehaviour::WaitKeyboardDone() {
  // The session this wait belongs to: a later OpenKeyboard replaces `_keyboard`.
  std::shared_ptr<sc::KeyboardSession> session = _keyboard;
  while (session && session->active()) co_await sc::NextFrame();
  // The action runs only when entry ends as Done; other endings drop the text. If B is opened
  // while A is still waiting, A's wait holds A but _keyboard is now B, so the comparison fails and
  // A's text cannot reach B's action.
  if (session && session->status() == sc::KeyboardStatus::Done && _keyboardAction && _keyboard == session)
    _keyboardAction(session->text());
}

// A screen twice the reference width gives 2. Width and height are scaled separately, so the two
// factors differ when the aspect ratio does.
float KXBehaviour::ScreenScaleW() { return float(sc::Screen::width()) / kReferenceWidth; }
float KXBehaviour::ScreenScaleH() { return float(sc::Screen::height()) / kReferenceHeight; }

}  // namespace Oxvale
