#pragma once
// MenuGame: the in-game HUD — the skill disk with the pattern points, the trail of lines drawn
// between them, the ultimate gauge and button, the special-move button and its cooldown, the
// skip and back buttons, and the level-1 tutorial hint.
#include <string>
#include <vector>

#include "casting/SpecialMove.h"
#include "menus/AMenu.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Oxvale {

class Point;

class MenuGame : public AMenu {
  SC_OBJECT(MenuGame)
 public:
  sc::Ref<sc::ui::Button> bBack;
  std::vector<sc::Ref<sc::ui::Button>> skillButtons;
  sc::Ref<sc::GameObject> skillsDisk;
  sc::Ref<sc::GameObject> lines;
  sc::Ref<sc::GameObject> lineTemplate;
  sc::Ref<sc::ui::Image> ultimateFill;
  sc::Ref<sc::ui::Button> bUltimate;
  sc::Color diskNormal{1, 1, 1, 1};
  sc::Color diskUlti{1, 0.6f, 0.2f, 1};
  sc::Ref<sc::GameObject> bannerTuto;
  sc::Ref<sc::GameObject> fingerTuto;
  sc::Ref<sc::GameObject> fingerCTA;
  sc::Ref<sc::ui::Button> bSkip;
  sc::Ref<sc::ui::Button> bspecial;
  sc::Ref<sc::ui::Image> cdSpecial;
  sc::Ref<sc::ui::Image> imgSpecial;
  sc::Ref<sc::Sprite> spriteHourglass;
  sc::Ref<sc::Sprite> spriteReturn;
  sc::Ref<sc::Sprite> spriteMindControl;
  sc::Ref<sc::GameObject> hand3Go;
  sc::Ref<sc::GameObject> hand4Go;
  sc::Ref<sc::GameObject> hand5Go;
  sc::Ref<sc::GameObject> quickSpell;

  sc::Ref<sc::GameObject> line;  // the trail line growing from the last accepted point
  float _ultimatePoints = 0;
  bool _ultimateReady = false;
  bool cantUlt = false;
  sc::Vec3 _basPos{0, 0, 0};
  std::string lastSpell;
  static inline int _indexCTA = 0;  // lives for the whole run of the program

  void Awake() override;
  void Start() override;
  void OnEnable() override;

  void ResetUI();
  void CreateLine(Point* point);
  void StopLine(Point* endPoint);
  void FinishLine();
  void DelLine();
  void AddUltimatePoints(float points);
  void ResetUltimate(bool resetChara);
  void StartUltimate();
  void UltimateReady();
  void ChangeSpecialSkill(SpecialMove specialMove);
  void SpecialButton();
  void LockSystem();
  // Colours the pad's points from the palette of the settings.
  void ApplyPalette();
  void Locking(sc::GameObject* item, bool locking);
  void TutoCTA();

  // Screen pixels per canvas unit of the canvas that holds the HUD (1 before any layout).
  float CanvasScale() const;

 private:
  sc::CoroutineId _readyCall = 0;  // the pending delayed UltimateReady, 0 when none
  sc::Color _gaugeColor{1, 1, 1, 1};
  bool _gaugeColorTaken = false;
};

}  // namespace Oxvale
