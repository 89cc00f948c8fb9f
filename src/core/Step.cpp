/*
 * Brings the character to a stand and runs the wave there. Activate either starts the step after a
 * short delay or makes the character jump, and the landing starts it. StartStep activates the
 * enemies gathered in Start, and CheckEndStep removes the dead until none is left, then asks the
 * map for the next step. During a jump the step holds menuGame's cantUlt, which either the landing
 * or the step's destruction must release.
 */
#include "core/Step.h"

#include <algorithm>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Map.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(Step, KXBehaviour) {
  t.Field("jumpForce", &Step::jumpForce);
  t.Field("jumpTime", &Step::jumpTime);
  t.Field("enemiesParent", &Step::enemiesParent);
  t.Field("_type", &Step::_type);
}

namespace {
void CollectEnemies(sc::Transform* t, std::vector<sc::Ref<Enemy>>& out) {
  for (int i = 0; i < t->childCount(); ++i) {
    sc::Transform* c = t->GetChild(i);
    if (!c->gameObject()->activeSelf()) continue;
    if (Enemy* e = c->gameObject()->GetComponent<Enemy>()) out.emplace_back(e);
    CollectEnemies(c, out);
  }
}

void Play(const std::string& name, float pitch) {
  if (KXBehaviour::KXMANAGER && KXBehaviour::KXMANAGER->soundManager)
    KXBehaviour::KXMANAGER->soundManager->PlayEffect(name, 1, pitch, "", 0.03f);
}
}  // namespace

void Step::Start() {
  if (enemiesParent) CollectEnemies(enemiesParent->transform(), enemies);
}

void Step::OnDestroyNotQuitting() {
  // The jump's tween dies with this step (leaving the level mid-jump): give the ultimate back,
  // or it would stay refused for the rest of the run.
  if (_holdsCantUlt && GAME && GAME->menuGame) GAME->menuGame->cantUlt = false;
  _holdsCantUlt = false;
}

bool Step::Contains(const Enemy* enemy) const {
  return std::any_of(enemies.begin(), enemies.end(), [enemy](const sc::Ref<Enemy>& e) { return e.get() == enemy; });
}

void Step::Activate() {
  // The first child of its parent is started without a jump, so it returns before cantUlt is
  // taken. The index is the place among siblings, not the place in Map::steps.
  if (transform()->GetSiblingIndex() == 0) {
    InvokeCallback(0.25f, [this] { StartStep(); });
    return;
  }
  Character* chara = PLAYER ? PLAYER->Character() : nullptr;
  if (!chara) return;
  if (chara->animator) {
    chara->animator->SetTrigger("Next");
    chara->animator->SetBool("Whirl", false);
  }
  if (chara->ultimateManager) chara->ultimateManager->ResetCamCutscene();
  PLAYER->_isControllable = true;
  if (chara->handRPos) {
    sc::Transform* hand = chara->handRPos->transform();
    // Counts down so that the indices still to visit stay valid even if a destroyed child leaves
    // the hand at once.
    for (int i = hand->childCount() - 1; i >= 0; --i) sc::Destroy(hand->GetChild(i)->gameObject());
  }
  if (GAME && GAME->menuGame) GAME->menuGame->cantUlt = true;
  _holdsCantUlt = true;
  sc::Transform* ct = chara->transform();
  // The turn ends before the landing: with the default jumpTime of 1.5 s it takes 1 s.
  sc::Tweens::Rotate(ct, transform()->eulerAngles(), jumpTime / 1.5f);
  Play("Jump" + std::to_string(sc::Random::Range(1, 3)), sc::Random::Range(0.8f, 1.2f));
  chara->ClearSkillChoice();
  Play(std::string("Attack") + (chara->isMan ? "Man" : "Woman") + std::to_string(sc::Random::Range(1, 6)), sc::Random::Range(1.0f, 1.2f));
  // Reads null once this step is destroyed, so the landing callback can return before it touches a
  // member.
  sc::Ref<Step> self(this);
  sc::Tweens::Jump(ct, transform()->position(), float(jumpForce), 1, jumpTime).SetLink(this).OnComplete([self] {
    if (!self) return;
    // Cleared together with cantUlt; left set, a later destruction of this step would release an
    // ultimate that another step's jump is holding.
    self->_holdsCantUlt = false;
    if (GAME && GAME->menuGame) GAME->menuGame->cantUlt = false;
    self->InvokeCallback(0.25f, [s = self.get()] { s->StartStep(); });
  });
}

void Step::StartStep() {
  // A jump step moves on at once and never activates enemies placed under it.
  if (_type == StepType::JUMP) {
    if (GAME && GAME->map) GAME->map->NextStep(false);
    return;
  }
  // Enemies destroyed meanwhile are skipped, so a wave always starts.
  std::vector<sc::Ref<Enemy>> wave = enemies;
  int live = 0;
  // The loop walks a copy, so a CheckEndStep call made during Activation can erase from `enemies`
  // without breaking it.
  for (auto& e : wave)
    if (e) {
      e->Activation();
      ++live;
    }
  if (live == 0) {
    // A wave whose enemies failed to load (or were all destroyed) is cleared, never a wait
    // without end.
    sc::Log::Warning(sc::Str("Step '", gameObject()->name(), "': no enemy in this wave; it counts as cleared"));
    enemies.clear();
    InvokeCallback(1.0f, [] {
      if (GAME && GAME->map) GAME->map->NextStep(false);
    });
  }
}

void Step::CheckEndStep(Enemy* enemy) {
  // Null references go too, so an enemy destroyed without a report does not hold up the wave: with
  // A, null and B listed, the death of A leaves only B.
  enemies.erase(std::remove_if(enemies.begin(), enemies.end(), [enemy](const sc::Ref<Enemy>& e) { return !e || e.get() == enemy; }),
                enemies.end());
  if (enemies.empty()) {
    InvokeCallback(1.0f, [] {
      if (GAME && GAME->map) GAME->map->NextStep(false);
    });
  }
  // The body stays for 4 s and may be destroyed by something else meanwhile; the reference then
  // reads null and ClearEnemy does nothing.
  sc::Ref<Enemy> ref(enemy);
  InvokeCallback(4.0f, [this, ref] { ClearEnemy(ref.get()); });
}

void Step::ClearEnemy(Enemy* enemy) {
  if (enemy) sc::Destroy(enemy->gameObject());
}

}  // namespace Oxvale
