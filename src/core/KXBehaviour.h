#pragma once
// KXBehaviour: base of every game component. It holds the process-wide registry of the six
// singletons the game talks to (filled by those components when they are created), delayed
// callbacks that die with the component, the screen scale against the 1248 × 2688 reference,
// the on-screen keyboard, and a destruction hook that is skipped while the program quits.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace sc {
class KeyboardSession;
}

namespace Oxvale {

namespace Brisklib {
class KXManager;
}
class Game;
class DataManager;
class ResourcesManager;
class Player;
class Cam;

class KXBehaviour : public sc::Behaviour {
  SC_OBJECT(KXBehaviour)
 public:
  static constexpr float kReferenceWidth = 1248.0f;
  static constexpr float kReferenceHeight = 2688.0f;

  // The registry: one copy for the whole process; entries read null once destroyed.
  static sc::Ref<Game> GAME;
  static sc::Ref<DataManager> DATAMANAGER;
  static sc::Ref<ResourcesManager> RESOURCESMANAGER;
  static sc::Ref<Brisklib::KXManager> KXMANAGER;
  static sc::Ref<Player> PLAYER;
  static sc::Ref<Cam> CAM;

  Game* game() const;
  void set_game(Game* g);
  DataManager* dataManager() const;
  void set_dataManager(DataManager* d);
  ResourcesManager* resourcesManager() const;
  void set_resourcesManager(ResourcesManager* r);
  Brisklib::KXManager* kxManager() const;
  // The facade only ever comes from KXManager::instance.
  void set_kxManager(Brisklib::KXManager*) {}
  Player* player() const;
  void set_player(Player* p);
  Cam* cam() const;
  void set_cam(Cam* c);

  bool isQuitting = false;

  // Creation hook: fills KXMANAGER when it is unset or its facade is gone.
  void Awake() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
  virtual void OnDestroyNotQuitting() {}

  // Calls `lambda` once after `delay` seconds (real time when `unscaleTIme`), unless this
  // component is disabled or destroyed first.
  void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);
  // The wait itself, to be started on a longer-lived component.
  static sc::Task _InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

  static float ScreenScaleW();
  static float ScreenScaleH();

  // Opens the on-screen keyboard; `action` receives the text when it closes with Done.
  void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text = "", int keyboardType = 0,
                    bool autocorrection = false, bool multiline = false, bool secure = false, bool alert = false,
                    const std::string& textPlaceholder = "", int characterLimit = 0);

 protected:
  std::shared_ptr<sc::KeyboardSession> _keyboard;  // the keyboard opened by OpenKeyboard, or none
  std::function<void(const std::string&)> _keyboardAction;

 private:
  sc::Task WaitKeyboardDone();
};

// A component with no behaviour of its own, used to mark objects in authored trees.
class Shortcut : public KXBehaviour {
  SC_OBJECT(Shortcut)
};

}  // namespace Oxvale
