#pragma once
// Game: owns the run — which screen is up, which map is loaded, and the moments a level starts
// and finishes. Everything that wins or loses goes through Win and Lose; everything that starts
// a level or returns home goes through the `state` property.
#include "core/Difficulty.h"
#include "core/KXBehaviour.h"

namespace Oxvale {

namespace Brisklib {
class KXRatePopup;
}
class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;
class SpellDexManager;
class Map;

class Game : public KXBehaviour {
  SC_OBJECT(Game)
 public:
  enum class States { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

  sc::Event<States> onStateChange;
  sc::Ref<Brisklib::KXRatePopup> ratePopup;
  sc::Ref<MenuHome> menuHome;
  sc::Ref<MenuGame> menuGame;
  sc::Ref<MenuLose> menuLose;
  sc::Ref<MenuWin> menuWin;
  sc::Ref<SpellDexManager> dexManager;  // told about each newly discovered spell
  Difficulty currentDifficulty = Difficulty::normal;
  sc::Ref<Map> map;

  States state() const { return _state; }
  // Stores a new state, raises onStateChange, then runs the state's entry actions.
  void set_state(States s);

  void Awake() override;
  void Start() override;

  void Win();
  void Lose();
  // Rebuilds the level for the current level number.
  void Reset();
  void HideAllMenus();
  bool AB_HardMode() const;
  bool AB_VeryHardMode() const;
  bool AB_ChooseDifficulty() const;

 private:
  void EnterHome();
  void EnterPlaying();
  void EnterLose();
  void EnterWin();
  bool IsSample(const std::string& name) const;
  States _state = States::None;
};

}  // namespace Oxvale
