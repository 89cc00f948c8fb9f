#include "bot/PlayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "casting/Point.h"
#include "casting/QuickSpell.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "core/Step.h"
#include "enemies/Activable.h"
#include "enemies/Enemy.h"
#include "engine/app/Engine.h"
#include "engine/platform/StandInAds.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "menus/MenuHome.h"
#include "menus/MenuLose.h"
#include "menus/MenuWin.h"
#include "menus/SpellDexManager.h"
#include "menus/SpellUpgrade.h"
#include "services/KXRatePopup.h"

namespace Oxvale {

SC_REGISTER(PlayBot, sc::Behaviour) {
  t.Field("levels", &PlayBot::levels);
  t.Field("levelTimeLimit", &PlayBot::levelTimeLimit);
}

namespace {

using B = KXBehaviour;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr int kStrokeSegmentFrames = 5;
constexpr float kChestHeight = 1.0f;
constexpr size_t kPatternsPerTier = 12;
constexpr float kCitizenMargin = 4.0f;    // metres around a citizen where the bot holds fire
constexpr float kCitizenLane = 3.0f;      // half-width of a spell's path that must miss a citizen
constexpr float kBystanderRange = 35.0f;  // a citizen this close to the caster is in the field
constexpr float kFireRange = 13.5f;       // known spells wait until the nearest enemy is this close
constexpr float kPointBlank = 5.0f;       // an enemy this close is fought whatever stands near
constexpr float kCalmDistance = 12.0f;    // nearest enemy farther than this: time to try a new pattern

float Wrap180(float a) {
  while (a >= 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

bool IsUnder(sc::GameObject* hit, sc::GameObject* root) {
  for (sc::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

sc::Vec2 Centre(const sc::Vec4& r) { return {r.x + r.z * 0.5f, r.y + r.w * 0.5f}; }

// The tier word of a pattern, as the stored bindings are keyed.
const char* TierWord(size_t len) {
  switch (len) {
    case 2: return "duoSkill";
    case 3: return "trioSkill";
    case 4: return "quadraSkill";
    default: return "pentaSkill";
  }
}

std::string Fixed(float v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, double(v));
  return buf;
}

}  // namespace

std::string PlayBot::FormatLine(const BotLevelReport& r) {
  std::string s = "bot level " + std::to_string(r.level) + " (attempt " + std::to_string(r.attempt) + "): ";
  s += r.won ? "won" : (r.timedOut ? "lost (time limit)" : "lost");
  s += ", time " + Fixed(r.time, 2) + " s";
  s += ", discovered " + std::to_string(r.discovered);
  s += ", cast " + std::to_string(r.cast);
  s += ", killed " + std::to_string(r.killed);
  s += ", coins " + std::to_string(r.coins);
  s += ", spells " + std::to_string(r.spells);
  return s;
}

void PlayBot::Emit(const std::string& line) {
  _transcript += line;
  _transcript += '\n';
  if (output) output(line);
}

void PlayBot::Start() {
  _rng.seed(seed);
  const char* t = std::getenv("SEALCAST_BOT_TRACE");
  _trace = t && *t && *t != '0';
}

// Development trace of the bot's decisions (SEALCAST_BOT_TRACE=1), on stderr.
void PlayBot::Trace(const std::string& line) const {
  if (_trace) std::fprintf(stderr, "bot trace %7.2f %s\n", _cur.time, line.c_str());
}

// ---- scripted pointer input -----------------------------------------------------------------

void PlayBot::Schedule(int frameOffset, sc::PointerPhase phase, sc::Vec2 pos) {
  sc::PointerEvent e;
  e.id = 0;
  e.phase = phase;
  e.position = pos;
  _queue.push_back({_frame + frameOffset, e});
}

void PlayBot::Tap(sc::Vec2 pos, int holdFrames) {
  Schedule(0, sc::PointerPhase::Down, pos);
  Schedule(holdFrames, sc::PointerPhase::Up, pos);
  _idleReal = 0;
}

void PlayBot::Drag(sc::Vec2 from, sc::Vec2 to, int frames) {
  frames = std::max(frames, 2);
  Schedule(0, sc::PointerPhase::Down, from);
  for (int i = 1; i <= frames; ++i) {
    float k = float(i) / float(frames);
    Schedule(i, sc::PointerPhase::Move, from + (to - from) * k);
  }
  Schedule(frames + 1, sc::PointerPhase::Up, to);
}

// ---- the frame ------------------------------------------------------------------------------

void PlayBot::Update() {
  ++_frame;
  // Events due now go into the input queue; they reach the UI and gestures next frame.
  for (size_t i = 0; i < _queue.size();) {
    if (_queue[i].frame <= _frame) {
      sc::Input::Queue(_queue[i].e);
      _queue.erase(_queue.begin() + long(i));
    } else {
      ++i;
    }
  }
  if (_finished) return;
  MaybeShoot();
  Game* game = B::GAME.get();
  if (!game) {
    _idleReal += sc::Time::unscaledDeltaTime();
    if (_idleReal > stuckLimit) {
      Emit("bot: no game in the scene");
      _exitCode = 1;
      Finish();
    }
    return;
  }
  const int state = int(game->state());
  const int playing = int(Game::States::Playing);
  if (_recording) {
    TrackEnemies();
    if (state == playing) _cur.time += sc::Time::deltaTime();
  }
  if (_lastState == playing && state != playing && _recording) FinishRecord(state == int(Game::States::Win), false);
  if (state == int(Game::States::Home) && _lastState != state) _homeVisit = HomeVisit{};
  if (state == playing && _lastState != playing) StartRecord();
  _lastState = state;
  if (_finished || Busy()) return;
  if (!_stroke.empty()) {
    AdvanceStroke();
    return;
  }
  if (_waitFrames > 0) {
    --_waitFrames;
    return;
  }
  if (HandleOverlay()) return;

  bool acted = false;
  switch (game->state()) {
    case Game::States::Home:
      if (int(_reports.size()) >= levels) {
        Finish();
        return;
      }
      acted = HomeRoutine(game) ||
              (game->menuHome && PressButton(game->menuHome->bPlay ? game->menuHome->bPlay->gameObject() : nullptr));
      break;
    case Game::States::Playing:
      if (_recording) PlayLevel();
      else if (game->menuGame && game->menuGame->bBack) PressButton(game->menuGame->bBack->gameObject());
      acted = true;
      break;
    case Game::States::Win:
      acted = game->menuWin && PressButton(game->menuWin->bNext ? game->menuWin->bNext->gameObject() : nullptr);
      break;
    case Game::States::Lose:
      acted = game->menuLose && PressButton(game->menuLose->bRetry ? game->menuLose->bRetry->gameObject() : nullptr);
      break;
    default: break;
  }
  if (acted) {
    _idleReal = 0;
  } else {
    _idleReal += sc::Time::unscaledDeltaTime();
    if (_idleReal > stuckLimit) {
      Emit("bot: nothing to press for " + Fixed(stuckLimit, 0) + " s in state " + std::to_string(state) + "; giving up");
      _exitCode = 1;
      Finish();
    }
  }
}

// A full-screen ad or the consent dialog of the ad stand-in: wait for the countdown, then press
// its close button (a rewarded ad watched to the end grants its reward).
bool PlayBot::HandleOverlay() {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  if (!sdk) return false;
  auto* standIn = dynamic_cast<sc::StandInAdMediation*>(sdk);
  const int w = sc::Screen::width(), h = sc::Screen::height();
  if (standIn && standIn->consentDialogVisible()) {
    Tap(Centre(sc::StandInAdMediation::LayoutConsent(w, h).accept));
    _waitFrames = 6;
    return true;
  }
  if (!sdk->IsShowingFullScreen()) return HandleRatePopup();
  if (!standIn) return true;  // another SDK closes its own screens
  const double left = standIn->countdownRemaining();
  if (left < 0 || left > 0) return true;  // not displayed yet, or still counting down
  Tap(Centre(sc::StandInAdMediation::LayoutAd(w, h).closeButton));
  _waitFrames = 6;
  return true;
}

// The rate popup shown at home: a player who does not want to rate closes it (rating would open
// the store page); its improvement window, if it is up, is submitted as it stands.
bool PlayBot::HandleRatePopup() {
  Game* game = B::GAME.get();
  Brisklib::KXRatePopup* rp = game ? game->ratePopup.get() : nullptr;
  if (!rp) return false;
  if (rp->_improvementWindow && rp->_improvementWindow->activeInHierarchy())
    return rp->_bImprovementSubmit && PressButton(rp->_bImprovementSubmit->gameObject());
  if (rp->_starsWindow && rp->_starsWindow->activeInHierarchy())
    return rp->_bStarClose && PressButton(rp->_bStarClose->gameObject());
  return false;
}

bool PlayBot::PressButton(sc::GameObject* button) {
  if (!button || !button->activeInHierarchy()) return false;
  auto* b = button->GetComponent<sc::ui::Button>();
  auto* rt = button->GetComponent<sc::ui::RectTransform>();
  if (!b || !rt || !b->IsInteractable() || !rt->laidOut()) return false;
  const sc::Vec2 pos = rt->ScreenCenter();
  // Only a button a finger would reach: on screen and not covered by another widget.
  if (pos.x < 0 || pos.y < 0 || pos.x > float(sc::Screen::width()) || pos.y > float(sc::Screen::height())) return false;
  if (!IsUnder(sc::ui::EventSystem::RaycastTop(pos), button)) return false;
  Tap(pos);
  _waitFrames = 20;
  return true;
}

// ---- the home screen ------------------------------------------------------------------------

namespace {
sc::GameObject* Go(const sc::Ref<sc::ui::Button>& b) { return b ? b->gameObject() : nullptr; }
bool Shown(const sc::Ref<sc::GameObject>& g) { return g && g->activeInHierarchy(); }
}  // namespace

// What a player does at home before pressing Play: chooses the difficulty once, spends coins in
// the spell dex on the spells they use, and takes one of the two rewarded bonuses. True while
// it is busy doing so.
bool PlayBot::HomeRoutine(Game* game) {
  MenuHome* h = game->menuHome.get();
  if (!h || !h->gameObject()->activeInHierarchy()) return false;
  HomeVisit& v = _homeVisit;
  if (!difficulty.empty() && !_difficultyChosen) {
    sc::ui::Button* want = difficulty == "hard" ? h->bHard.get() : difficulty == "extreme" ? h->bExtreme.get() : h->bNormal.get();
    if (!Shown(h->baseDifficulty)) {
      if (PressButton(Go(h->bDifficulty))) return true;
      // The screen may still be laying out: a few seconds before giving up.
      if (++_difficultyTries < 180) return true;
      Emit("bot: the home screen offers no difficulty choice; playing the stored one");
      _difficultyChosen = true;
      return false;
    }
    // The chosen difficulty's button is the one that cannot be pressed.
    if (want && want->IsInteractable()) return PressButton(want->gameObject());
    if (PressButton(Go(h->bHomeDifficulty))) {
      _difficultyChosen = true;
      return true;
    }
    return false;
  }
  if (!v.dexDone) {
    if (DexShopping(game)) return true;
    v.dexDone = true;
  }
  if (Shown(h->baseDex)) return PressButton(Go(h->bHomeDex));
  if (!v.bonusTried) {
    v.bonusTried = true;
    for (auto* b : {h->leftUltReward.get(), h->rightUltReward.get()})
      if (b && b->IsInteractable() && PressButton(b->gameObject())) {
        _waitFrames = 40;  // the rewarded ad opens; the overlay handler watches and closes it
        return true;
      }
  }
  return false;
}

// One step of shopping in the dex: open it, pick the page, buy a level of the least upgraded
// spell among those the bot casts (any unlocked one otherwise). False once nothing more is
// affordable or worth buying this visit.
bool PlayBot::DexShopping(Game* game) {
  MenuHome* h = game->menuHome.get();
  SpellDexManager* dex = game->dexManager.get();
  Player* pl = B::PLAYER.get();
  if (!dex || !pl || _homeVisit.purchases >= 40) return false;
  struct Choice {
    SpellUpgrade* card = nullptr;
    int page = 0;
  } best;
  int bestLevel = 1 << 30;
  bool bestUsed = false;
  std::vector<sc::Ref<SpellUpgrade>>* tiers[] = {&dex->spellsLVL2, &dex->spellsLVL3, &dex->spellsLVL4, &dex->spellsLVL5};
  std::map<std::string, int> usedSpells;
  for (const auto& [pattern, st] : _stats)
    if (st.casts > 0) usedSpells[SpellName(pattern)] += st.casts;
  for (int t = 0; t < 4; ++t)
    for (const auto& ref : *tiers[t]) {
      SpellUpgrade* c = ref.get();
      if (!c || c->_spellPrefsLvl <= 0 || c->_spellPrefsLvl >= SpellUpgrade::kMaxLevel || float(c->price) > pl->coinCount) continue;
      // The card names the spell by its upgrade key, which is not always its cast name: the
      // pattern it was discovered with ties it to the bot's strokes.
      const std::string drawn = sc::PlayerPrefs::GetString(c->patternKey(), "");
      const bool used = usedSpells.count(c->spellName) > 0 || (!drawn.empty() && _stats.count(drawn) && _stats.at(drawn).casts > 0);
      if ((used && !bestUsed) || (used == bestUsed && c->_spellPrefsLvl < bestLevel)) {
        best = {c, t};
        bestLevel = c->_spellPrefsLvl;
        bestUsed = used;
      }
    }
  if (!best.card) return false;
  if (!Shown(h->baseDex)) return PressButton(Go(h->bDex));
  if (size_t(best.page) < dex->categoryPages.size() && !Shown(dex->categoryPages[size_t(best.page)]) &&
      size_t(best.page) < dex->categoryTabs.size())
    return PressButton(Go(dex->categoryTabs[size_t(best.page)]));
  if (PressButton(Go(best.card->buy))) {
    ++_homeVisit.purchases;
    _waitFrames = 4;
    return true;
  }
  return false;  // the card cannot be reached (off its page): stop shopping for this visit
}

// ---- level records --------------------------------------------------------------------------

int PlayBot::DiscoveredTotal() const {
  if (!B::DATAMANAGER) return 0;
  const DataManager* d = B::DATAMANAGER.get();
  return d->GetWhateverInt("currentDuoSkillMax") + d->GetWhateverInt("currentTrioSkillMax") +
         d->GetWhateverInt("currentQuadraSkillMax") + d->GetWhateverInt("currentPentaSkillMax");
}

void PlayBot::StartRecord() {
  _recording = true;
  _timedOut = false;
  _cur = BotLevelReport{};
  _cur.attempt = int(_reports.size()) + 1;
  _cur.level = B::DATAMANAGER ? B::DATAMANAGER->GetLevel() : 0;
  _coinsAtStart = B::PLAYER ? B::PLAYER->coinCount : 0;
  _discoveredAtStart = DiscoveredTotal();
  _deadSeen.clear();
  _spellsCast.clear();
  _castPending = false;
  _wasUsingPower = false;
  _castPattern.clear();
  _scorePattern.clear();
}

void PlayBot::FinishRecord(bool won, bool timedOut) {
  if (!_recording) return;
  TrackEnemies();
  _recording = false;
  _cur.won = won;
  _cur.timedOut = timedOut;
  if (_trace) {
    std::string st = "scores";
    for (const auto& [pat, ps] : _stats)
      if (ps.casts > 0) st += " " + SpellName(pat) + "=" + Fixed(ps.score, 1) + "x" + std::to_string(ps.casts);
    Trace(st);
  }
  if (_trace && !won) {
    Enemy* t = NearestEnemy(false);
    Character* ch = B::PLAYER ? B::PLAYER->Character() : nullptr;
    Trace(std::string("lost; nearest ") + (t && ch ? t->gameObject()->name() + " at " + Fixed(glm::length(t->transform()->position() - ch->transform()->position()), 1) : "-") +
          (_castPattern.empty() ? "" : " casting " + _castPattern) + (_castPending ? " pending" : ""));
  }
  _cur.discovered = DiscoveredTotal() - _discoveredAtStart;
  _cur.coins = int(std::lround((B::PLAYER ? B::PLAYER->coinCount : 0) - _coinsAtStart));
  _cur.spells = int(_spellsCast.size());
  _reports.push_back(_cur);
  Emit(FormatLine(_cur));
  _lossesInRow = won ? 0 : _lossesInRow + 1;
  if (maxLossesInRow > 0 && _lossesInRow >= maxLossesInRow) {
    Emit("bot: level " + std::to_string(_cur.level) + " lost " + std::to_string(_lossesInRow) + " times in a row; giving up");
    _gaveUp = true;
    Finish();
  } else if (untilLevel > 0 && won && _cur.level >= untilLevel) {
    Finish();
  } else if (int(_reports.size()) >= levels) {
    Finish();
  }
}

void PlayBot::Finish() {
  if (_finished) return;
  _finished = true;
  _queue.clear();
  BotLevelReport total;
  int won = 0, timedOut = 0;
  bool levelOneLost = false;
  std::map<int, bool> firstTry;  // level → won at its first attempt
  for (const auto& r : _reports) {
    won += r.won ? 1 : 0;
    timedOut += r.timedOut ? 1 : 0;
    total.time += r.time;
    total.discovered += r.discovered;
    total.cast += r.cast;
    total.killed += r.killed;
    total.coins += r.coins;
    if (!firstTry.count(r.level)) firstTry[r.level] = r.won;
  }
  if (firstTry.count(1) && !firstTry[1]) levelOneLost = true;
  const bool reached = untilLevel > 0 && !_reports.empty() && _reports.back().won && _reports.back().level >= untilLevel;
  if ((int(_reports.size()) < levels && !reached) || levelOneLost || _gaveUp) _exitCode = 1;
  Emit("bot summary: played " + std::to_string(_reports.size()) + " of " + std::to_string(levels) + ", won " +
       std::to_string(won) + ", lost " + std::to_string(int(_reports.size()) - won) + " (" + std::to_string(timedOut) +
       " on time), time " + Fixed(total.time, 2) + " s, discovered " + std::to_string(total.discovered) + ", cast " +
       std::to_string(total.cast) + ", killed " + std::to_string(total.killed) + ", coins " + std::to_string(total.coins) +
       ", real time " + Fixed(sc::Time::unscaledTime(), 2) + " s" + (levelOneLost ? ", level 1 not won" : ""));
  if (quitWhenDone)
    if (sc::Engine* e = sc::Engine::Current()) e->RequestQuit(_exitCode);
}

// The map's enemies and its citizens (the bystanders beside the waves, and any in a wave),
// collected once per map: a walk of the whole tree each frame was a tenth of a bot run. A
// wave's later arrivals (a barrel's passenger) join from its step.
void PlayBot::CollectMap() {
  Game* game = B::GAME.get();
  const int mapId = game && game->map ? game->map->GetInstanceID() : 0;
  if (mapId != _collectedMap) {
    _collectedMap = mapId;
    _enemies.clear();
    _enemyIds.clear();
    _citizens.clear();
    if (mapId)
      for (Enemy* e : game->map->gameObject()->GetComponentsInChildren<Enemy>(true)) {
        if (e->citizen) _citizens.emplace_back(e);
        else if (!e->_props && _enemyIds.insert(e->GetInstanceID()).second) _enemies.emplace_back(e);
      }
  }
  if (Step* step = game && game->map ? game->map->CurrentStep() : nullptr)
    for (const auto& ref : step->enemies)
      if (ref && !ref->citizen && !ref->_props && _enemyIds.insert(ref->GetInstanceID()).second) _enemies.push_back(ref);
}

const std::vector<sc::Ref<Enemy>>& PlayBot::MapEnemies() {
  CollectMap();
  return _enemies;
}

const std::vector<sc::Ref<Enemy>>& PlayBot::Citizens() {
  CollectMap();
  return _citizens;
}

// A citizen still standing where a spell could reach it (not fallen, not yet hit).
bool PlayBot::Standing(Enemy* c) {
  if (!c || c->_onceDead || !c->gameObject()->activeInHierarchy()) return false;
  const auto* a = ComponentCast<Activable>(c);
  return !(a && a->fired());
}

void PlayBot::TrackEnemies() {
  for (const auto& ref : MapEnemies()) {
    Enemy* e = ref.get();
    if (!e) continue;
    const int id = e->GetInstanceID();
    if (e->_onceDead && !_deadSeen[id]) {
      _deadSeen[id] = true;
      ++_cur.killed;
    }
  }
}

float PlayBot::WaveHp() {
  float sum = 0;
  for (const auto& ref : MapEnemies())
    if (Enemy* e = ref.get(); e && e->_activated() && !e->_onceDead) sum += std::max(e->hp, 0.0f);
  return sum;
}

// ---- playing --------------------------------------------------------------------------------

// A citizen that a spell at `target` could hurt: close to it, or on the line of fire (a miss
// flies on past the target).
bool PlayBot::CitizenAtRisk(Enemy* target) {
  Character* ch = B::PLAYER ? B::PLAYER->Character() : nullptr;
  if (!ch || !target) return false;
  const sc::Vec3 me = ch->transform()->position(), at = target->transform()->position();
  const sc::Vec3 toTarget = at - me;
  const float targetDist = glm::length(toTarget);
  for (const auto& c : Citizens()) {
    if (!Standing(c.get())) continue;
    const sc::Vec3 p = c->transform()->position();
    if (glm::length(p - at) < kCitizenMargin) return true;
    // Ahead of the caster and within a spell's breadth of the line through the target.
    const sc::Vec3 toCitizen = p - me;
    if (targetDist < 1e-3f) continue;
    const sc::Vec3 dir = toTarget / targetDist;
    const float along = glm::dot(toCitizen, dir);
    if (along <= 0 || along > 40.0f) continue;
    const sc::Vec3 across = toCitizen - dir * along;
    if (std::hypot(across.x, across.z) < kCitizenLane) return true;
  }
  return false;
}

bool PlayBot::CitizenNearby() {
  Character* ch = B::PLAYER ? B::PLAYER->Character() : nullptr;
  if (!ch) return false;
  for (const auto& c : Citizens()) {
    if (!Standing(c.get())) continue;
    if (glm::length(c->transform()->position() - ch->transform()->position()) < kBystanderRange) return true;
  }
  return false;
}

Enemy* PlayBot::NearestEnemy(bool activeOnly) const {
  Game* game = B::GAME.get();
  Character* ch = B::PLAYER ? B::PLAYER->Character() : nullptr;
  Step* step = game && game->map ? game->map->CurrentStep() : nullptr;
  if (!step || !ch) return nullptr;
  Enemy* best = nullptr;
  float bestD = 1e30f;
  const sc::Vec3 me = ch->transform()->position();
  for (const auto& ref : step->enemies) {
    Enemy* e = ref.get();
    if (!e || e->_onceDead || e->citizen || e->_bubbled || !e->gameObject()->activeInHierarchy()) continue;
    if (activeOnly && !e->_activated()) continue;
    const sc::Vec3 d = e->transform()->position() - me;
    const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
    if (dist < bestD) bestD = dist, best = e;
  }
  return best;
}

bool PlayBot::AimError(const sc::Vec3& target, float& yawErr, float& pitchErr) const {
  Character* ch = B::PLAYER ? B::PLAYER->Character() : nullptr;
  if (!ch) return false;
  // Spells fly along the character's forward from about chest height: aim that line.
  sc::Vec3 f = ch->transform()->forward();
  sc::Vec3 d = target - (ch->transform()->position() + sc::Vec3(0, kChestHeight, 0));
  // In the space of the character's parent, where the drag's yaw and pitch apply.
  if (sc::Transform* p = ch->transform()->parent()) {
    const sc::Quat inv = glm::inverse(p->rotation());
    f = inv * f;
    d = inv * d;
  }
  const float dl = glm::length(d), fl = glm::length(f);
  if (dl < 1e-4f || fl < 1e-4f) return false;
  yawErr = Wrap180((std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * kRadToDeg);
  pitchErr = (std::asin(std::clamp(-d.y / dl, -1.0f, 1.0f)) - std::asin(std::clamp(-f.y / fl, -1.0f, 1.0f))) * kRadToDeg;
  return true;
}

sc::Vec2 PlayBot::EmptySpot() const {
  const float w = float(sc::Screen::width()), h = float(sc::Screen::height());
  // The sky band between the top bar and the skill disk; step down until nothing is hit.
  for (float fy = 0.62f; fy > 0.4f; fy -= 0.04f) {
    for (float fx : {0.5f, 0.3f, 0.7f}) {
      sc::Vec2 p{w * fx, h * fy};
      if (!sc::ui::EventSystem::RaycastTop(p)) return p;
    }
  }
  return {w * 0.5f, h * 0.62f};
}

bool PlayBot::TurnBy(float yaw, float pitch) {
  const float s = KXBehaviour::ScreenScaleH();
  const float w = float(sc::Screen::width()), h = float(sc::Screen::height());
  // The pan turns 0.1° per pixel of the 2688-high reference screen.
  float dx = yaw * 10.0f * s, dy = -pitch * 10.0f * s;
  dx = std::clamp(dx, -w * 0.4f, w * 0.4f);
  dy = std::clamp(dy, -h * 0.2f, h * 0.2f);
  if (std::fabs(dx) < 1 && std::fabs(dy) < 1) return false;
  sc::Vec2 start = EmptySpot();
  start.x = std::clamp(start.x - dx * 0.5f, 2.0f, w - 2.0f);
  start.y = std::clamp(start.y - dy * 0.5f, 2.0f, h - 2.0f);
  sc::Vec2 end{std::clamp(start.x + dx, 1.0f, w - 1.0f), std::clamp(start.y + dy, 1.0f, h - 1.0f)};
  const float len = std::hypot(end.x - start.x, end.y - start.y);
  Drag(start, end, std::clamp(int(len / 30.0f), 3, 10));
  return true;
}

std::vector<Point*> PlayBot::UsablePoints() const {
  std::vector<Point*> out;
  Game* game = B::GAME.get();
  if (!game || !game->menuGame || !game->menuGame->skillsDisk) return out;
  for (Point* p : game->menuGame->skillsDisk->GetComponentsInChildren<Point>()) out.push_back(p);
  std::sort(out.begin(), out.end(), [](Point* a, Point* b) { return a->transform()->GetSiblingIndex() < b->transform()->GetSiblingIndex(); });
  return out;
}

bool PlayBot::PointSpot(Point* p, sc::Vec2& out) const {
  if (!p || !p->Usable() || !p->gameObject()->activeInHierarchy()) return false;
  auto* rt = p->GetComponent<sc::ui::RectTransform>();
  if (!rt || !rt->laidOut()) return false;
  const auto& c = rt->screenCorners();
  const sc::Vec2 centre = rt->ScreenCenter();
  // The centre first, then points part-way to the corners (a hint may cover the middle).
  for (float k : {0.0f, 0.35f, 0.6f}) {
    for (int i = 0; i < (k == 0.0f ? 1 : 4); ++i) {
      sc::Vec2 q = centre + (c[size_t(i)] - centre) * k;
      if (IsUnder(sc::ui::EventSystem::RaycastTop(q), p->gameObject())) {
        out = q;
        return true;
      }
    }
  }
  return false;
}

std::vector<std::string> PlayBot::CandidatePatterns(const std::vector<Point*>& pts) const {
  std::vector<int> ids;
  for (Point* p : pts)
    if (p->Usable()) ids.push_back(p->transform()->GetSiblingIndex());
  std::sort(ids.begin(), ids.end());
  // Every ordered choice of 2 to 5 of the open points, a dozen per length at most: enough to
  // find each spell of a tier without trying hundreds of strokes. Lengths are spread over the
  // disk by starting each length's orderings at a different point.
  std::vector<std::string> out;
  for (size_t len = 2; len <= std::min<size_t>(5, ids.size()); ++len) {
    std::vector<std::string> tier;
    std::vector<int> pick;
    std::vector<bool> used(ids.size(), false);
    std::function<void()> grow = [&] {
      if (tier.size() >= kPatternsPerTier) return;
      if (pick.size() == len) {
        std::string p;
        for (int i : pick) p += char('0' + i);
        tier.push_back(p);
        return;
      }
      for (size_t k = 0; k < ids.size(); ++k) {
        size_t i = (k + len - 2) % ids.size();
        if (used[i]) continue;
        used[i] = true;
        pick.push_back(ids[i]);
        grow();
        pick.pop_back();
        used[i] = false;
      }
    };
    grow();
    out.insert(out.end(), tier.begin(), tier.end());
  }
  return out;
}

int PlayBot::ActiveEnemies() const {
  Game* game = B::GAME.get();
  Step* step = game && game->map ? game->map->CurrentStep() : nullptr;
  int n = 0;
  for (const auto& ref : step ? step->enemies : std::vector<sc::Ref<Enemy>>{})
    if (ref && !ref->_onceDead && !ref->citizen && !ref->_bubbled && ref->_activated()) ++n;
  return n;
}

float PlayBot::SpellScore(const std::string& powerName) const {
  float best = -1;
  for (const auto& [pattern, st] : _stats)
    if (st.casts > 0 && SpellName(pattern) == powerName) best = std::max(best, st.score);
  return best;
}

bool PlayBot::SpellWide(const std::string& powerName) const {
  for (const auto& [pattern, st] : _stats)
    if (st.wide && SpellName(pattern) == powerName) return true;
  return false;
}

float PlayBot::BestScore() const {
  float best = 0;
  for (const auto& [pattern, st] : _stats)
    if (st.casts > 0 && !st.stuck && Binding(pattern) > 0) best = std::max(best, st.score);
  return best;
}

int PlayBot::Binding(const std::string& pattern) const {
  return B::DATAMANAGER ? B::DATAMANAGER->GetWhateverInt(TierWord(pattern.size()) + pattern) : 0;
}

std::string PlayBot::SpellName(const std::string& pattern) const {
  const int n = Binding(pattern);
  const size_t tier = pattern.size() >= 5 ? 3 : pattern.size() - 2;
  if (B::RESOURCESMANAGER && n > 0 && tier < B::RESOURCESMANAGER->spells.size()) {
    const auto& spells = B::RESOURCESMANAGER->spells[tier].spells;
    if (size_t(n) <= spells.size() && !spells[size_t(n - 1)].powerName.empty()) return spells[size_t(n - 1)].powerName;
  }
  return std::string(TierWord(pattern.size())) + pattern;
}

std::string PlayBot::ChoosePattern(const std::vector<std::string>& candidates, float threatDistance) {
  std::vector<std::string> unknown, known;
  const bool bystanders = CitizenNearby();
  for (const auto& p : candidates) {
    if (_stats[p].stuck || (bystanders && _stats[p].wide)) continue;
    (Binding(p) > 0 ? known : unknown).push_back(p);
  }
  // New patterns first (every other cast once something is known, and only while no enemy is
  // close, or nothing known hurts), then the best scorer.
  bool anyHurts = false;
  for (const auto& p : known) anyHurts = anyHurts || _stats[p].score > 0;
  // Trying something new costs a cast: only while the wave is still far off.
  const int active = ActiveEnemies();
  const bool calm = (threatDistance > kCalmDistance && active <= 3) || (active <= 1 && threatDistance > 7.0f) || !anyHurts;
  // At most one new pattern a wave: a discovery may well be a spell that does not hurt.
  Game* game = B::GAME.get();
  Step* step = game && game->map ? game->map->CurrentStep() : nullptr;
  const int wave = step ? step->GetInstanceID() : 0;
  if (!unknown.empty() && (known.empty() || (_castsSinceDiscovery >= 1 && calm && wave != _discoveryWave))) {
    _discoveryWave = wave;
    // The tier with the fewest spells found so far, the longer one on a tie: longer patterns
    // hold the stronger spells.
    auto found = [this](size_t len) {
      static const char* maxKeys[] = {"currentDuoSkillMax", "currentTrioSkillMax", "currentQuadraSkillMax",
                                      "currentPentaSkillMax"};
      return B::DATAMANAGER ? B::DATAMANAGER->GetWhateverInt(maxKeys[std::min<size_t>(len, 5) - 2]) : 0;
    };
    return *std::min_element(unknown.begin(), unknown.end(), [&](const std::string& a, const std::string& b) {
      const int fa = found(a.size()), fb = found(b.size());
      return fa != fb ? fa < fb : a.size() > b.size();
    });
  }
  if (known.empty()) return {};
  // A known pattern never tried yet (the one just cast is still being scored).
  for (const auto& p : known)
    if (_stats[p].casts == 0 && p != _scorePattern && p != _castPattern) return p;
  // Now and then the least tried one, so a spell that got better (upgrades, crowds) is noticed.
  if (known.size() > 1 && _castCount % 6 == 5 && threatDistance > kCalmDistance) {
    return *std::min_element(known.begin(), known.end(),
                             [this](const std::string& a, const std::string& b) { return _stats[a].casts < _stats[b].casts; });
  }
  return *std::max_element(known.begin(), known.end(),
                           [this](const std::string& a, const std::string& b) { return _stats[a].score < _stats[b].score; });
}

bool PlayBot::PlanStroke(const std::string& pattern, const std::vector<Point*>& pts, float& yawTurn, float& pitchTurn) {
  yawTurn = pitchTurn = 0;
  std::vector<sc::Vec2> spots;
  for (char c : pattern) {
    sc::Vec2 q;
    if (!PointSpot(PointOf(c - '0', pts), q)) return false;
    spots.push_back(q);
  }
  if (spots.size() < 2) return false;
  // The stroke is a drag too: the pan turns the character by its whole movement.
  const float s = KXBehaviour::ScreenScaleH();
  const sc::Vec2 d = spots.back() - spots.front();
  yawTurn = d.x / s * 0.1f;
  pitchTurn = -d.y / s * 0.1f;
  return true;
}

Point* PlayBot::PointOf(int index, const std::vector<Point*>& pts) const {
  for (Point* p : pts)
    if (p->transform()->GetSiblingIndex() == index) return p;
  return nullptr;
}

void PlayBot::StartStroke(const std::string& pattern) {
  _stroke = pattern;
  _strokeIdx = 0;
  _strokeStep = 0;
  _strokeJitter.clear();
  std::uniform_real_distribution<float> jitter(-4.0f, 4.0f);
  for (size_t i = 0; i < pattern.size(); ++i) _strokeJitter.emplace_back(jitter(_rng), jitter(_rng));
}

// One frame of the stroke. The finger heads for where each point is now: the disk shakes and
// may move when a point is accepted.
void PlayBot::AdvanceStroke() {
  std::vector<Point*> pts = UsablePoints();
  sc::Vec2 q;
  const bool seen = PointSpot(PointOf(_stroke[_strokeIdx] - '0', pts), q);
  if (seen) q += _strokeJitter[_strokeIdx];
  auto send = [](sc::PointerPhase ph, sc::Vec2 pos) {
    sc::PointerEvent e;
    e.id = 0;
    e.phase = ph;
    e.position = pos;
    sc::Input::Queue(e);
  };
  if (_strokeIdx == 0) {
    if (!seen) {
      _stroke.clear();
      return;
    }
    send(sc::PointerPhase::Down, q);
    _strokePos = _strokeFrom = q;
    _strokeIdx = 1;
    _strokeStep = 0;
    return;
  }
  if (!seen) q = _strokePos;  // a point gone (locked meanwhile): lift where the finger is
  ++_strokeStep;
  const float k = std::min(1.0f, float(_strokeStep) / float(kStrokeSegmentFrames));
  _strokePos = _strokeFrom + (q - _strokeFrom) * k;
  send(sc::PointerPhase::Move, _strokePos);
  if (k < 1.0f && seen) return;
  _strokeFrom = _strokePos;
  _strokeStep = 0;
  if (++_strokeIdx < _stroke.size() && seen) return;
  // Lift on the next frame, over the last point.
  Schedule(0, sc::PointerPhase::Up, _strokePos);
  _stroke.clear();
  _castPending = true;
  _castStart = float(sc::Time::timeAsDouble());
}

void PlayBot::PlayLevel() {
  Player* pl = B::PLAYER.get();
  Character* ch = pl ? pl->Character() : nullptr;
  Game* game = B::GAME.get();
  if (!ch || !game) return;
  const float now = float(sc::Time::timeAsDouble());

  if (_cur.time > levelTimeLimit && !_timedOut) {
    _timedOut = true;
    FinishRecord(false, true);
    return;  // the next frames press the back button
  }

  // The cast cycle, read from the player's casting flag.
  const bool using_ = pl->usingPower;
  if (_castPending) {
    if (using_) {
      _castPending = false;
      CloseScore(now);
      ++_cur.cast;
      ++_castCount;
      _spellsCast[SpellName(_castPattern)] = true;
      _recentCasts[_castPattern] = now;
      _lastPattern = _castPattern;
      _castStart = now;
      _castHpBefore = WaveHp();
      if (_trace) {
        Enemy* t = NearestEnemy(true);
        Trace("cast " + _castPattern + " " + SpellName(_castPattern) + " nearest " +
              (t ? Fixed(glm::length(t->transform()->position() - ch->transform()->position()), 1) : std::string("-")) +
              " waveHp " + Fixed(_castHpBefore, 0));
      }
    } else if (now - _castStart > 1.0f && ch->currentSkillID.empty()) {
      _castPending = false;  // the stroke did not take (the character was busy)
      _castPattern.clear();
    }
  }
  if (using_ && !_castPattern.empty() && now - _castStart > 12.0f) _stats[_castPattern].stuck = true;
  if (_wasUsingPower && !using_) Trace("power over");
  if (_wasUsingPower && !using_ && !_castPattern.empty()) {
    // Effects outlive the clip a little: the wave's losses are scored a moment later.
    _scorePattern = _castPattern;
    _scoreStart = _castStart;
    _scoreHpBefore = _castHpBefore;
    _scoreEnd = now + 0.75f;
    _castPattern.clear();
  }
  _wasUsingPower = using_;
  if (!_scorePattern.empty() && now >= _scoreEnd) CloseScore(now);

  Enemy* target = NearestEnemy(true);
  // Another enemy than the nearest when a citizen stands by it, if one is clear.
  if (target && CitizenAtRisk(target)) {
    Enemy* best = nullptr;
    float bestD = 1e30f;
    Step* step = game->map ? game->map->CurrentStep() : nullptr;
    for (const auto& ref : step ? step->enemies : std::vector<sc::Ref<Enemy>>{}) {
      Enemy* e = ref.get();
      if (!e || e == target || e->_onceDead || e->citizen || e->_bubbled || !e->_activated() || !e->gameObject()->activeInHierarchy()) continue;
      const float d = glm::length(e->transform()->position() - ch->transform()->position());
      if (d < bestD && !CitizenAtRisk(e)) bestD = d, best = e;
    }
    if (best) target = best;
  }
  const bool active = target != nullptr;
  // A citizen hit: the pattern in play reaches wider than it looks; keep it for waves without
  // bystanders.
  for (const auto& c : Citizens()) {
    auto* a = c ? ComponentCast<Activable>(c.get()) : nullptr;
    if (!a || !a->fired() || _citizenSeenHit[a->GetInstanceID()]) continue;
    _citizenSeenHit[a->GetInstanceID()] = true;
    // Effects linger (a tornado rolls on): every pattern of the last few seconds is suspect.
    std::string p;
    for (const auto& [pattern, when] : _recentCasts)
      if (now - when < 6.0f) _stats[pattern].wide = true, p += (p.empty() ? "" : ",") + SpellName(pattern);
    Trace("citizen " + a->gameObject()->name() + " hit at " + Fixed(glm::length(a->transform()->position() - ch->transform()->position()), 1) +
          " by " + (p.empty() ? std::string("no cast") : p));
  }
  if (_trace && _frame % 60 == 0) {
    float ye = 0, pe = 0;
    if (target) AimError(target->transform()->position() + sc::Vec3(0, kChestHeight, 0), ye, pe);
    Trace("active " + std::to_string(ActiveEnemies()) + (target ? " nearest " + target->gameObject()->name() + " " + Fixed(glm::length(target->transform()->position() - ch->transform()->position()), 1) + " aim " + Fixed(ye, 0) + "/" + Fixed(pe, 0) : std::string()) +
          (using_ ? " using" : "") + (_castPending ? " pending" : "") + (ch->currentSkillID.empty() ? "" : " skill " + ch->currentSkillID) +
          (pl->_isControllable ? "" : " uncontrollable"));
  }
  // A full gauge hides the points and offers the ultimate button: press it, as a player would
  // (again every few seconds while it stays up).
  MenuGame* hud = game->menuGame.get();
  if (active && hud && hud->bUltimate && hud->bUltimate->gameObject()->activeInHierarchy() && !hud->cantUlt &&
      now - _ultPressed > 3.0f && ch->currentSkillID.empty() && !using_) {
    if (PressButton(hud->bUltimate->gameObject())) {
      _ultPressed = now;
      return;
    }
  }
  // The special move's button (copy, mind control, slow time) and the quick spell, when an
  // enemy is close enough for them to matter.
  if (active && hud && !using_ && ch->currentSkillID.empty() && !_castPending) {
    const float dist = glm::length(target->transform()->position() - ch->transform()->position());
    // The special may re-cast the last pattern: the same care with bystanders as a stroke.
    const bool lastWide = !_lastPattern.empty() && _stats[_lastPattern].wide && CitizenNearby();
    if (dist < 18.0f && !lastWide && !CitizenAtRisk(target) && hud->bspecial && hud->bspecial->gameObject()->activeInHierarchy() &&
        hud->bspecial->IsInteractable() && now - _specialPressed > 1.0f && PressButton(hud->bspecial->gameObject())) {
      _specialPressed = now;
      if (!_lastPattern.empty()) _recentCasts[_lastPattern] = now;
      _waitFrames = 6;
      return;
    }
    QuickSpell* qs = hud->quickSpell ? hud->quickSpell->GetComponent<QuickSpell>() : nullptr;
    // The offer is a random known spell and its cast takes as long as a drawn one: worth it only
    // when it is about as good as the best the bot could draw.
    const SpellLine* offer = qs ? qs->offered() : nullptr;
    if (qs && offer && dist < 22.0f && !CitizenAtRisk(target) && qs->bQuickSpell && qs->bQuickSpell->gameObject()->activeInHierarchy() &&
        qs->bQuickSpell->IsInteractable() && now - _quickPressed > 1.0f && SpellScore(offer->spell.powerName) >= 0.9f * BestScore() &&
        !(CitizenNearby() && SpellWide(offer->spell.powerName))) {
      float ye = 0, pe = 0;
      if (AimError(target->transform()->position() + sc::Vec3(0, kChestHeight, 0), ye, pe) && std::fabs(ye) < 4 &&
          std::fabs(pe) < 4 && PressButton(qs->bQuickSpell->gameObject())) {
        _quickPressed = now;
        for (const auto& [pattern, st] : _stats)
          if (st.casts > 0 && SpellName(pattern) == offer->spell.powerName) _recentCasts[pattern] = now;
        _waitFrames = 6;
        return;
      }
    }
  }
  if (!target) target = NearestEnemy(false);
  if (!target) return;
  const sc::Vec3 aim = target->transform()->position() + sc::Vec3(0, kChestHeight, 0);
  float yawErr = 0, pitchErr = 0;
  if (!AimError(aim, yawErr, pitchErr)) return;

  // Hold fire while a citizen would be caught, unless the enemy is upon the character.
  const bool citizenSafe = !CitizenAtRisk(target) ||
                           glm::length(target->transform()->position() - ch->transform()->position()) < kPointBlank;
  const bool canDraw = active && citizenSafe && !using_ && !_castPending && ch->currentSkillID.empty() && _castPattern.empty() && game->menuGame && game->menuGame->gameObject()->activeInHierarchy();
  if (canDraw) {
    std::vector<Point*> pts = UsablePoints();
    const float threat = glm::length(target->transform()->position() - ch->transform()->position());
    std::string pattern = ChoosePattern(CandidatePatterns(pts), threat);
    if (!pattern.empty()) {
      // Aim so that the stroke's own turn ends on the target.
      float yawTurn = 0, pitchTurn = 0;
      const float preYaw = yawErr - yawTurn, prePitch = pitchErr - pitchTurn;
      // Within about 0.3 m of the target's middle at its distance (a body is some 0.9 m wide).
      const float tolerance = std::clamp(std::atan2(0.3f, std::max(threat, 1.0f)) * kRadToDeg, 1.0f, 3.0f);
      if ((std::fabs(preYaw) > tolerance || std::fabs(prePitch) > 3) && pl->_isControllable) {
        TurnBy(preYaw, prePitch);
        return;
      }
      const bool discovery = Binding(pattern) <= 0;
      // Far off, a known spell mostly flies past (a body is a narrow target at 16 m): wait for
      // the wave to come into range. A discovery is worth trying at once.
      if (!discovery && threat > kFireRange) {
        if ((std::fabs(yawErr) > 1.5f || std::fabs(pitchErr) > 2) && pl->_isControllable) TurnBy(yawErr, pitchErr);
        return;
      }
      StartStroke(pattern);
      Trace("stroke " + pattern + " " + SpellName(pattern) + " at " + Fixed(threat, 1));
      _castsSinceDiscovery = discovery ? 0 : _castsSinceDiscovery + 1;
      _castPattern = pattern;
      return;
    }
  }
  // Keep the aim on the target (also while a cast plays: effects fly where the aim is).
  if ((std::fabs(yawErr) > 2 || std::fabs(pitchErr) > 2) && pl->_isControllable && ch->currentSkillID.empty()) TurnBy(yawErr, pitchErr);
}

void PlayBot::CloseScore(float now) {
  if (_scorePattern.empty()) return;
  // Hit points the wave lost per second of the cast, as a running mean per pattern.
  PatternStats& st = _stats[_scorePattern];
  const float dealt = std::max(0.0f, _scoreHpBefore - WaveHp());
  const float rate = dealt / std::max(0.5f, now - _scoreStart);
  st.score = (st.score * float(st.casts) + rate) / float(st.casts + 1);
  ++st.casts;
  _scorePattern.clear();
}

void PlayBot::MaybeShoot() {
  if (shotPrefix.empty() || !sc::Renderer::active()) return;
  if (_shotPendingFrames >= 0) {
    if (--_shotPendingFrames < 0 && !sc::Renderer::lastCapture().empty()) sc::Renderer::WritePng(_shotName, sc::Renderer::lastCapture());
    return;
  }
  // While a cast's effect is out and the wave is losing hit points, a few frames per spell.
  const bool casting = !_castPattern.empty() && !_castPending;
  const std::string& pattern = casting ? _castPattern : _scorePattern;
  if (pattern.empty() || !_recording) return;
  const float now = float(sc::Time::timeAsDouble());
  const float start = casting ? _castStart : _scoreStart;
  if (now - start < 0.6f) return;
  const std::string spell = SpellName(pattern);
  int& n = _shots[spell];
  if (n >= 3 || WaveHp() >= (casting ? _castHpBefore : _scoreHpBefore)) return;
  if (now - _lastShot < 0.3f) return;
  _lastShot = now;
  ++n;
  _shotName = shotPrefix + "-" + spell + "-" + std::to_string(n) + ".png";
  sc::Renderer::RequestCapture();
  _shotPendingFrames = 1;
}

}  // namespace Oxvale
