#pragma once
// Player: the player's presence in the level. It creates the chosen character for every level
// and puts the main camera on it, turns the character with the drag gesture, computes every
// physics step the point the player aims at, carries the input locks, and keeps the coins.
#include <memory>

#include "core/KXBehaviour.h"
#include "engine/input/Gesture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class Character;

class Player : public KXBehaviour {
  SC_OBJECT(Player)
 public:
  sc::Ref<sc::ui::Text> _textCoin;
  sc::Ref<sc::ui::Image> _iCoin;
  sc::Color _switchCoinColor{1, 0.85f, 0.2f, 1};
  float coinCount = 0;
  float _tempCoin = 0;
  int ignoreTargetLayer = 0;  // layer mask the aiming ray passes through
  sc::Ref<Oxvale::Character> _character;
  sc::Vec3 targetPos{0, 0, 0};
  bool usingPower = false;
  bool _isControllable = true;
  bool _panDown = false;

  Oxvale::Character* Character() const;
  void SetCharacter(Oxvale::Character* c);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroyNotQuitting() override;

  void InitCharacter();
  void ManageCoins(float coinDiff);
  void SetControl(bool control, float revertTime);
  void SetPlayer();
  // The drag gesture's state changes (also driven directly by tests).
  void OnPanStateChanged(const sc::PanGesture& pan);

 private:
  void CoinPulse(float t, float coinDiff);
  // The coin icon's authored scale, where every pulse ends.
  sc::Vec3 _iCoinRestScale{1, 1, 1};
  // Writes `shown` coins into the counter, shortened when the whole number would not fit.
  void ShowCoins(float shown);
  std::unique_ptr<sc::PanGesture> _pan;
};

}  // namespace Oxvale
