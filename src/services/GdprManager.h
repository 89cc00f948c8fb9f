#pragma once
// GdprManager: the three-step data-consent screen (facade property `gdprManager`): accept all,
// or refuse, read the partners' privacy pages and choose analytics and ads consent with two
// toggles. The choices go to the store.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

struct Privacy {
  std::string label;
  std::string link;
  bool display = true;
};

class GdprManager : public BaseManager {
  SC_OBJECT(GdprManager)
 public:
  sc::Ref<sc::GameObject> canvas;
  sc::Ref<sc::GameObject> step1, step2, step3;
  sc::Ref<sc::ui::Button> bS1Accept, bS1No, bS2Accept, bS2Next, bS3Accept, bS3Back;
  sc::Ref<sc::ui::Toggle> togAnalytics, togAds;
  std::vector<sc::Ref<sc::ui::Text>> texts;
  sc::Ref<sc::GameObject> pfBPrivacy;
  sc::Ref<sc::GameObject> gridPrivacies;

  std::vector<Privacy> privacies{
      {"Oxvale", "https://www.oxvale.invalid/privacy-policy", true},
      {"Ad mediation", "https://www.oxvale.invalid/privacy-policy/ads", true},
      {"Measurement", "https://www.oxvale.invalid/privacy-policy/measurement", true},
  };

  void Awake() override;
  void Show(std::function<void()> action = {});
  void Accept();
  void ShowStep(sc::GameObject* step);
  void ShowStep2() { ShowStep(step2.get()); }
  void ShowStep3() { ShowStep(step3.get()); }
  void HideAllSteps();
  void InitPrivacies();
  // The step shown now: 1, 2 or 3; 0 when the screen is hidden.
  int currentStep() const;

 private:
  void Close();
  std::function<void()> _action;
};

}  // namespace Oxvale::Brisklib
