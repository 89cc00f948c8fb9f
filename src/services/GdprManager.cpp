/*
 * Runs a consent screen whose steps share one canvas. Awake wires the buttons and hides
 * everything; Show then loads the stored choices into the toggles, keeps the caller's callback and
 * opens step 1. Accepting on any step writes both choices to the data store and ends in Close,
 * which hides the screen and runs the callback. Moving between steps stores nothing.
 */
#include "services/GdprManager.h"

#include "engine/platform/Application.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(GdprManager, BaseManager) {
  t.Field("canvas", &GdprManager::canvas);
  t.Field("step1", &GdprManager::step1);
  t.Field("step2", &GdprManager::step2);
  t.Field("step3", &GdprManager::step3);
  t.Field("bS1Accept", &GdprManager::bS1Accept);
  t.Field("bS1No", &GdprManager::bS1No);
  t.Field("bS2Accept", &GdprManager::bS2Accept);
  t.Field("bS2Next", &GdprManager::bS2Next);
  t.Field("bS3Accept", &GdprManager::bS3Accept);
  t.Field("bS3Back", &GdprManager::bS3Back);
  t.Field("togAnalytics", &GdprManager::togAnalytics);
  t.Field("togAds", &GdprManager::togAds);
  t.Field("texts", &GdprManager::texts);
  t.Field("pfBPrivacy", &GdprManager::pfBPrivacy);
  t.Field("gridPrivacies", &GdprManager::gridPrivacies);
}

namespace {
void SetShown(sc::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
// Null while the facade or its data manager is missing; the accept handlers then store nothing but
// still close the screen.
KXDataManager* Data() {
  KXManager* m = KXManager::instance.get();
  return m ? m->dataManager.get() : nullptr;
}
}  // namespace

void GdprManager::Awake() {
  KXManager* m = kxManager();
  if (m) m->gdprManager = sc::Ref<GdprManager>(this);
  else sc::Log::Warning("[Brisklib] GdprManager : no facade to register with");
  // The application identifier stands in when the facade, its configuration or a non-empty name is
  // missing.
  const std::string product = m && m->kxConfig && !m->kxConfig->Name.empty() ? m->kxConfig->Name : sc::Application::identifier();
  for (auto& t : texts) {
    if (!t) continue;
    for (size_t p; (p = t->text.find("[GAME]")) != std::string::npos;) t->text.replace(p, 6, product);
  }
  InitPrivacies();
  SetShown(canvas.get(), false);
  HideAllSteps();
  if (bS1Accept) bS1Accept->onClick.Subscribe(this, [this] { Accept(); });
  if (bS2Accept) bS2Accept->onClick.Subscribe(this, [this] { Accept(); });
  if (bS1No) bS1No->onClick.Subscribe(this, [this] { ShowStep2(); });
  if (bS2Next) bS2Next->onClick.Subscribe(this, [this] { ShowStep3(); });
  if (bS3Back) bS3Back->onClick.Subscribe(this, [this] { ShowStep2(); });
  if (bS3Accept)
    bS3Accept->onClick.Subscribe(this, [this] {
      if (KXDataManager* d = Data()) {
        // A toggle that is not set counts as refused.
        d->SetGdprAnalytics(togAnalytics && togAnalytics->isOn);
        d->SetGdprAds(togAds && togAds->isOn);
      }
      Close();
    });
}

void GdprManager::InitPrivacies() {
  if (!pfBPrivacy || !gridPrivacies) return;
  for (const Privacy& p : privacies) {
    if (!p.display) continue;
    sc::GameObject* b = sc::World::Current().Instantiate(pfBPrivacy.get(), gridPrivacies->transform());
    b->SetActive(true);
    if (auto* label = b->GetComponentInChildren<sc::ui::Text>()) label->text = p.label;
    if (auto* button = b->GetComponent<sc::ui::Button>()) {
      // The handler owns a copy, so later changes to privacies cannot leave it with a dangling
      // reference.
      const std::string link = p.link;
      button->onClick.Subscribe(this, [link] { sc::Application::OpenURL(link); });
    }
  }
}

// A second call before the screen closes replaces the pending callback, and the first one is then
// never run.
void GdprManager::Show(std::function<void()> action) {
  KXDataManager* d = Data();
  if (togAnalytics) togAnalytics->SetIsOn(d && d->GetGdprAnalytics(), false);
  if (togAds) togAds->SetIsOn(d && d->GetGdprAds(), false);
  _action = std::move(action);
  ShowStep(step1.get());
}

void GdprManager::Accept() {
  if (KXDataManager* d = Data()) {
    d->SetGdprAnalytics(true);
    d->SetGdprAds(true);
  }
  Close();
}

void GdprManager::Close() {
  SetShown(canvas.get(), false);
  HideAllSteps();
  // Emptied before the call, because the callback may call Show again: clearing _action afterwards
  // would lose the new callback, and hiding the screen afterwards would close the step just
  // opened.
  auto action = std::move(_action);
  _action = nullptr;
  if (action) action();
}

void GdprManager::ShowStep(sc::GameObject* step) {
  HideAllSteps();
  SetShown(canvas.get(), true);
  SetShown(step, true);
}

void GdprManager::HideAllSteps() {
  SetShown(step1.get(), false);
  SetShown(step2.get(), false);
  SetShown(step3.get(), false);
}

int GdprManager::currentStep() const {
  // The canvas decides first, so a step left active under a hidden canvas still gives 0.
  if (!canvas || !canvas->activeSelf()) return 0;
  if (step1 && step1->activeSelf()) return 1;
  if (step2 && step2->activeSelf()) return 2;
  if (step3 && step3->activeSelf()) return 3;
  return 0;
}

}  // namespace Oxvale::Brisklib
