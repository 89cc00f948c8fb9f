#pragma once
// KXRatePopup: asks the player to rate the game with a row of stars. A high rating completes at
// once and opens the store page, a low one opens an improvement window whose submit completes.
// The popup object is this component's object; the game holds an authored reference to it.
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

struct StarButton {
  sc::Ref<sc::ui::Image> image;
  sc::Ref<sc::ui::Button> button;
  static void Reflect(sc::TypeBuilder<StarButton>& t);
};

class KXRatePopup : public BaseManager {
  SC_OBJECT(KXRatePopup)
 public:
  static inline const std::string RATE_POPUP_SHOWN = "RATE_POPUP_SHOWN";
  static inline const std::string RATE_POPUP_DONE = "RATE_POPUP_DONE";

  sc::Ref<sc::GameObject> _starsWindow;
  std::vector<StarButton> _bStars;
  sc::Ref<sc::ui::Button> _bStarClose;
  sc::Ref<sc::GameObject> _improvementWindow;
  sc::Ref<sc::ui::Button> _bImprovementSubmit;
  sc::Ref<sc::Sprite> _iEmptyStar;
  sc::Ref<sc::Sprite> _iStar;
  int initialValue = 0;
  int minValueForRedirect = 4;
  bool showOnce = false;

  // Raised with true when the player rated, false when the popup was closed.
  sc::Event<bool> onComplete;

  void Awake() override;
  virtual void InitPopup(int initialValue = -1);
  virtual void InitButtons();
  virtual void Show(int initialValue = -1);
  virtual void SelectStar(int index, bool submit = true);
  virtual void Submit();
  virtual void OpenStorePage();

  bool GetRatePopupShown() const;
  void SetRatePopupShown(bool shown);
  bool GetRatePopupDone() const;
  void SetRatePopupDone(bool done);

 private:
  bool _buttonsReady = false;
};

}  // namespace Oxvale::Brisklib
