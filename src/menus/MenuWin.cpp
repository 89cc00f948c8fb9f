/*
 * Works out the progress toward the next unlock when the screen is enabled, stores it, then plays
 * it as a sliding panel, a counting text and a filling image. The level alone decides the icon,
 * the step and the moment of the unlock, so the level ranges in ChangeImageLong and UnlockMenuLong
 * must stay in step. The Next button is hidden while the progress plays and comes back when it
 * ends; above level 17 it shows at once.
 */
#include "menus/MenuWin.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/Game.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(MenuWin, AMenu) {
  t.Field("bNext", &MenuWin::bNext);
  t.Field("menuUnlock", &MenuWin::menuUnlock);
  t.Field("percentUp", &MenuWin::percentUp);
  t.Field("percentGo", &MenuWin::percentGo);
  t.Field("textPercent", &MenuWin::textPercent);
  t.Field("currentUnlock", &MenuWin::currentUnlock);
  t.Field("currentUnlockShadow", &MenuWin::currentUnlockShadow);
  t.Field("hand3", &MenuWin::hand3);
  t.Field("hand4", &MenuWin::hand4);
  t.Field("hand5", &MenuWin::hand5);
  t.Method("GoZero", &MenuWin::GoZero);
  t.Method("ChangeImageLong", &MenuWin::ChangeImageLong);
  t.Method("UnlockMenuLong", &MenuWin::UnlockMenuLong);
}

namespace {
int Level() { return KXBehaviour::DATAMANAGER ? KXBehaviour::DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL; }
}  // namespace

void MenuWin::Start() {
  if (!bNext) return;
  bNext->onClick.Subscribe(this, [this] {
    ShowInterstitialThen([self = sc::Ref<MenuWin>(this)] {
      PlayButtonSound();
      if (GAME) GAME->set_state(Game::States::Home);
      // Parks the panel far off its resting height, so the next slide to 0 has a distance to
      // cover. The reference taken with the callback is tested because the callback can run after
      // an ad.
      if (self && self->menuUnlock) sc::Tweens::LocalMoveY(self->menuUnlock->transform(), 5000, 0.01f).SetLink(self.get());
    });
  });
}

void MenuWin::OnEnable() {
  // A full bar is emptied at the next showing, not when it fills, so the player still sees 100%.
  if (sc::PlayerPrefs::GetInt("percentGo", 0) >= 100) GoZero();
  if (Level() > 17) {
    if (bNext) bNext->gameObject()->SetActive(true);
    return;
  }
  ChangeImageLong();
  if (bNext) bNext->gameObject()->SetActive(false);
  UnlockMenuLong();
}

void MenuWin::GoZero() {
  if (currentUnlock) currentUnlock->SetFillAmount(0);
  percentUp = 0;
  percentGo = 0;
  if (textPercent) textPercent->text = "0%";
  sc::PlayerPrefs::SetInt("percentGo", 0);
}

void MenuWin::ChangeImageLong() {
  const int level = Level();
  sc::Ref<sc::Sprite> icon;
  if (level < 3) icon = hand3;
  else if (level < 8) icon = hand4;
  else if (level < 18) icon = hand5;
  // The zone is stored at levels 2, 7 and 17, the same levels at which UnlockMenuLong brings the
  // bar to 100.
  if (level == 2) sc::PlayerPrefs::SetInt("unlockZone", 2);
  else if (level == 7) sc::PlayerPrefs::SetInt("unlockZone", 3);
  else if (level == 17) sc::PlayerPrefs::SetInt("unlockZone", 4);
  if (currentUnlockShadow) currentUnlockShadow->sprite = icon;
  if (currentUnlock) currentUnlock->sprite = icon;
}

void MenuWin::UnlockMenuLong() {
  const int level = Level();
  percentGo = sc::PlayerPrefs::GetInt("percentGo", 0);
  // Level 2 fills the bar at once; levels 3 to 7 are five steps of 20, and 8 to 17 ten steps of
  // 10, so both ranges end at 100 when started from 0.
  if (level == 2) percentGo = 100;
  else if (level >= 3 && level <= 7) percentGo += 20;
  else if (level >= 8 && level <= 17) percentGo += 10;
  sc::PlayerPrefs::SetInt("percentGo", percentGo);
  const float fill = float(percentGo) / 100.0f;

  auto count = [this, fill] {
    sc::Tweens::To([this] { return float(percentUp); },
                   [this](float v) {
                     percentUp = int(std::lround(v));
                     if (textPercent) textPercent->text = std::to_string(percentUp) + "%";
                   },
                   float(percentGo), 1.0f)
        .SetLink(this);
    sc::ui::Image* img = currentUnlock.get();
    auto done = [this, fill] {
      if (fill == 1.0f) PlayButtonSound("Unlock");
      if (bNext) bNext->gameObject()->SetActive(true);
    };
    // Without the image a delay of the same length takes its place, so the Next button still
    // appears.
    if (!img) {
      sc::Tweens::Delay(1.0f, this).SetLink(this).OnComplete(done);
      return;
    }
    sc::Ref<sc::ui::Image> c(img);
    sc::Tweens::To([c] { return c ? c->fillAmount : 0.0f; }, [c](float v) { if (c) c->SetFillAmount(v); }, fill, 1.0f, img)
        .SetLink(this)
        .OnComplete(done);
  };
  if (!menuUnlock) {
    sc::Log::Warning("MenuWin: no progress panel; the progress is stored without its animation");
    count();
    return;
  }
  sc::Tweens::LocalMoveY(menuUnlock->transform(), 0, 1.0f).SetLink(this).OnComplete(count);
}

}  // namespace Oxvale
