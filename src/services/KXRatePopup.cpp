/*
 * Runs a two-stage rating dialog and keeps its progress as two flags in ADataManager. Show tests
 * those flags, activates the object and paints the starting row of stars. A star click then either
 * swaps in the improvement window or completes at once and opens the store page; both routes to
 * completion pass through Submit. Closing raises onComplete with false and leaves the done flag
 * alone, so a later Show can ask again unless showOnce is set.
 */
#include "services/KXRatePopup.h"

#include "engine/platform/Application.h"
#include "services/ADataManager.h"

namespace Oxvale::Brisklib {

void StarButton::Reflect(sc::TypeBuilder<StarButton>& t) {
  t.Field("image", &StarButton::image);
  t.Field("button", &StarButton::button);
}

SC_REGISTER(KXRatePopup, BaseManager) {
  t.Field("_starsWindow", &KXRatePopup::_starsWindow);
  t.Field("_bStars", &KXRatePopup::_bStars);
  t.Field("_bStarClose", &KXRatePopup::_bStarClose);
  t.Field("_improvementWindow", &KXRatePopup::_improvementWindow);
  t.Field("_bImprovementSubmit", &KXRatePopup::_bImprovementSubmit);
  t.Field("_iEmptyStar", &KXRatePopup::_iEmptyStar);
  t.Field("_iStar", &KXRatePopup::_iStar);
  t.Field("initialValue", &KXRatePopup::initialValue);
  t.Field("minValueForRedirect", &KXRatePopup::minValueForRedirect);
  t.Field("showOnce", &KXRatePopup::showOnce);
}

namespace {
void SetShown(sc::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

void KXRatePopup::Awake() {
  InitPopup(-1);
  InitButtons();
}

void KXRatePopup::InitButtons() {
  // Show() may wake the popup a second time through Awake; subscribe once.
  if (_buttonsReady) return;
  _buttonsReady = true;
  if (_bStarClose)
    _bStarClose->onClick.Subscribe(this, [this] {
      gameObject()->SetActive(false);
      onComplete.Raise(false);
    });
  if (_bImprovementSubmit)
    _bImprovementSubmit->onClick.Subscribe(this, [this] {
      gameObject()->SetActive(false);
      Submit();
    });
  for (size_t i = 0; i < _bStars.size(); ++i) {
    if (!_bStars[i].button) continue;
    // Captured by value, so each handler keeps the index of its own star.
    const int index = int(i);
    _bStars[i].button->onClick.Subscribe(this, [this, index] { SelectStar(index, true); });
  }
}

void KXRatePopup::Show(int value) {
  if (GetRatePopupDone()) return;
  if (showOnce && GetRatePopupShown()) return;
  // Activation can run Awake, which paints initialValue; InitPopup must follow it so that the
  // requested value wins.
  gameObject()->SetActive(true);
  InitPopup(value);
  SetRatePopupShown(true);
}

void KXRatePopup::InitPopup(int value) {
  SetShown(_starsWindow.get(), true);
  SetShown(_improvementWindow.get(), false);
  // A negative value selects initialValue. Passing false only paints the stars, so opening the
  // popup can't submit a rating.
  SelectStar(value < 0 ? initialValue : value, false);
}

void KXRatePopup::SelectStar(int index, bool submit) {
  for (size_t j = 0; j < _bStars.size(); ++j)
    if (_bStars[j].image) _bStars[j].image->sprite = int(j) <= index ? _iStar : _iEmptyStar;
  if (!submit) return;
  // The index is zero-based while the threshold counts stars: with 4, indexes 0 to 2 (one to three
  // stars) ask for improvements and index 3 completes.
  if (index < minValueForRedirect - 1) {
    SetShown(_improvementWindow.get(), true);
    SetShown(_starsWindow.get(), false);
    return;
  }
  Submit();
  gameObject()->SetActive(false);
  OpenStorePage();
}

void KXRatePopup::Submit() {
  SetShown(_starsWindow.get(), false);
  // Listeners run before the done flag is stored.
  onComplete.Raise(true);
  SetRatePopupDone(true);
}

// The platform refuses non-web schemes, so the store page goes through its own address.
void KXRatePopup::OpenStorePage() { sc::Application::OpenStorePage(sc::Application::identifier()); }

bool KXRatePopup::GetRatePopupShown() const { return ADataManager::GetBool(RATE_POPUP_SHOWN, false); }
void KXRatePopup::SetRatePopupShown(bool shown) { ADataManager::SetBool(RATE_POPUP_SHOWN, shown); }
bool KXRatePopup::GetRatePopupDone() const { return ADataManager::GetBool(RATE_POPUP_DONE, false); }
void KXRatePopup::SetRatePopupDone(bool done) { ADataManager::SetBool(RATE_POPUP_DONE, done); }

}  // namespace Oxvale::Brisklib
