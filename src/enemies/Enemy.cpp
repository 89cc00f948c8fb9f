/*
 * Runs one hostile actor from its wait in the wave to its corpse. Awake takes the components and
 * authored values and holds the body still; Activation scales hit points and speed by difficulty
 * and lets the agent walk. Damage goes through TakeDamage to Die, which counts only for a member
 * of the current step and hands over to ragdoll, step and rewards. Status effects share the agent,
 * the animator and a few flags; Fear and Flashed undo themselves in delayed callbacks that check
 * those flags again. Mind control sets _mc, after which Update hunts the rest of the wave and
 * DieMC ends it.
 */
#include "enemies/Enemy.h"

#include <limits>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Palette.h"
#include "core/Step.h"
#include "enemies/FxDictionnary.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(Enemy, KXBehaviour) {
  t.Field("hpBar", &Enemy::hpBar);
  t.Field("ultimatePoints", &Enemy::ultimatePoints);
  t.Field("animSpeed", &Enemy::animSpeed);
  t.Field("hp", &Enemy::hp);
  t.Field("hips", &Enemy::hips);
  t.Field("_soldier", &Enemy::_soldier);
  t.Field("citizen", &Enemy::citizen);
  t.Field("_props", &Enemy::_props);
  // Animation events of the authored clips.
  t.Method("Impact", &Enemy::Impact);
  t.Method("ImpactMC", &Enemy::ImpactMC);
  // MCDeath has an empty body, so a clip that raises it changes nothing; the end of a turned enemy
  // comes from DieMC.
  t.Method("MCDeath", &Enemy::MCDeath);
}

namespace {

constexpr sc::Color kCyan{0, 1, 1, 1};

Brisklib::SoundManager* Sounds() {
  return KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
}

void PlaySound(const std::string& name, float volume, float pitch) {
  if (auto* s = Sounds()) s->PlayEffect(name, volume, pitch, "", 0.03f);
}

void PlaySpatial(const std::string& name, float volume, float pitch, sc::Transform* parent, float maxDistance,
                 const std::string& key) {
  if (auto* s = Sounds()) s->PlayEffect(name, volume, pitch, parent, maxDistance, false, key, 0.03f);
}

Character* PlayerCharacter() { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }

Map* CurrentMap() { return KXBehaviour::GAME ? KXBehaviour::GAME->map.get() : nullptr; }

Step* CurrentMapStep() {
  Map* m = CurrentMap();
  return m ? m->CurrentStep() : nullptr;
}

// Guards OnTriggerEnter: while the ultimate runs, touching the player starts no attack.
bool UltimateOn() {
  Character* c = PlayerCharacter();
  return c && c->ultimateManager && c->ultimateManager->ultimateState;
}

float DifficultyCoinFactor() {
  // Without a game object the normal difficulty applies, so the factor is 1.
  Difficulty d = KXBehaviour::GAME ? KXBehaviour::GAME->currentDifficulty : Difficulty::normal;
  switch (d) {
    case Difficulty::hard: return 2;
    case Difficulty::extreme: return 3;
    default: return 1;
  }
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------

void Enemy::Awake() {
  // No base hook: the registry is filled by the time a map (and its enemies) is instantiated.
  _startPos = transform()->position();
  currentStep = sc::Ref<Step>(GetComponentInParent<Step>());

  _agent = sc::Ref<sc::NavMeshAgent>(GetComponent<sc::NavMeshAgent>());
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (_agent) {
    // The route is set now but the speed is zeroed below, so the enemy stands still until
    // Activation gives _baseSpeed back. The speed must be read before it is zeroed, or the
    // authored value is lost.
    if (Character* c = PlayerCharacter()) _agent->SetDestination(c->transform()->position());
    _baseSpeed = _agent->speed;
    _speedAuthored = _baseSpeed;
    _agent->speed = 0;
  } else if (!_props) {
    sc::Log::Warning(sc::Str("Enemy '", gameObject()->name(), "': no NavMeshAgent; it will not walk"));
  }

  // Ragdoll parts (colliders under a body of their own) wait switched off until death.
  for (sc::Collider* c : GetComponentsInChildren<sc::Collider>(true)) {
    sc::Rigidbody* owner = c->GetComponentInParent<sc::Rigidbody>();
    // Colliders that belong to the root body stay on: they carry the hits and the contact trigger
    // while the enemy lives.
    if (owner && owner != _rb.get()) c->SetEnabled(false);
  }

  _animator = sc::Ref<sc::Animator>(GetComponent<sc::Animator>());
  _hpBase = hp;
  // Kept apart from hp, which hits lower, so that SetUpDifficulty can scale from an untouched
  // number.
  _hpAuthored = hp;

  if (hpBar) {
    hpBar->color = Palette::HpBar();
    if (auto* canvas = hpBar->GetComponentInParent<sc::ui::Canvas>()) _hpBarObject = sc::Ref<sc::GameObject>(canvas->gameObject());
    else _hpBarObject = sc::Ref<sc::GameObject>(hpBar->gameObject());
  }
  FaceBarToCharacter();
  // Kinematic until Activation, so physics cannot push a waiting enemy out of place.
  if (_rb) _rb->isKinematic = true;
  // Ten units of width per hit point: the default 10 points give a bar 100 wide.
  SetBarWidth(hp * 10);

  // The whole puppet is the "skin": every body part's renderer is tinted together.
  for (sc::MeshRenderer* r : GetComponentsInChildren<sc::MeshRenderer>(true)) {
    if (!_skinRenderer) {
      _skinRenderer = sc::Ref<sc::MeshRenderer>(r);
      _baseSkinColor = r->material.color;
    }
    // Each part remembers its own colour, because a slow paints them all alike and StopSlow has to
    // bring the differences back.
    _skinParts.push_back({sc::Ref<sc::MeshRenderer>(r), r->material.color});
  }

  if (GAME) {
    // The callback holds a bare this, so OnDestroyNotQuitting has to unsubscribe before the object
    // goes. On a lost game the enemy stops walking and, being inactive, ignores further damage.
    GAME->onStateChange.Subscribe(this, [this](Game::States s) {
      if (s == Game::States::Lose) Unactivation();
    });
  }
}

// Everything is taken at creation; the first frame adds nothing.
void Enemy::Start() {}

void Enemy::OnDestroyNotQuitting() {
  if (GAME) GAME->onStateChange.UnsubscribeAll(this);
}

// ---- per frame -------------------------------------------------------------------------------

// A corpse flung off the level falls out of sight; this far below where it died it stops being
// simulated (the step still removes it when its time is up, like any corpse).
constexpr float kRagdollOutOfSight = 15.0f;

void Enemy::Update() {
  // Measured at the hips, since the ragdoll parts move on their own while the root may stay
  // behind. A death at height 2 freezes the body once the hips pass below -13. The flag makes this
  // happen once.
  if (_onceDead && !_ragdollFrozen && hips && hips->position().y < _deathHeight - kRagdollOutOfSight) {
    _ragdollFrozen = true;
    DesactivateRagdoll();
    if (_rb) _rb->isKinematic = true;
  }
  if (_slowBool) {
    // Counted in physics-step lengths per frame, whatever the frame time.
    _slowTimer -= sc::Time::fixedDeltaTime();
    // _slowTimer starts at 6 and loses one physics step per frame, so the real length depends on
    // the frame rate: with a step of 0.02 it takes about 300 frames, some 5 seconds at 60 frames
    // per second.
    if (_slowTimer < 0) StopSlow();
  }

  if (_mc && !_onceDead) {
    Map* map = CurrentMap();
    if (!map || map->steps.empty()) {
      // With no map or no steps there is nobody left to hunt, so the turned enemy ends here.
      DieMC();
      return;
    }
    if (_targetE) {
      // Re-aimed every frame because the target walks too.
      if (_agent && _agent->isActiveAndEnabled()) _agent->SetDestination(_targetE->transform()->position());
      // The trigger only starts the swing; the blow lands when the clip calls ImpactMC.
      if (Distance(transform(), _targetE->transform()) < 3 && _animator) _animator->SetTrigger("AttackMC");
      // A live target is kept even if another comes closer. Once it is dead, or its reference is
      // empty, control falls through to a new search.
      if (!_targetE->_onceDead) return;
    }
    _targetE = sc::Ref<Enemy>(SearchEnemy());
  }
}

void Enemy::OnTriggerEnter(sc::Collider& other) {
  if (!other.gameObject()->CompareTag("Player")) return;
  // A turned enemy must not strike the character. Otherwise contact only starts the attack clip,
  // and Impact, called by that clip, does the killing.
  if (UltimateOn() || _mc) return;
  Attack();
}

// ---- activation and difficulty ---------------------------------------------------------------

void Enemy::Activation() {
  // Has to run before the agent gets its speed below, because it may change _baseSpeed.
  SetUpDifficulty();
  _isActivated = true;
  // From here on the body answers to physics, which is why TakeDamage and FallFlat clear leftover
  // velocity.
  if (_rb) _rb->isKinematic = false;
  FaceBarToCharacter();
  if (_agent) {
    if (Character* c = PlayerCharacter()) _agent->SetDestination(c->transform()->position());
    _agent->speed = _baseSpeed;
  }
  if (_animator) {
    _animator->SetBool("Walk", true);
    _animator->speed = animSpeed;
  }
  OnActivation.Raise();
}

void Enemy::SetUpDifficulty() {
  Difficulty d = GAME ? GAME->currentDifficulty : Difficulty::normal;
  float hpFactor = 1, speedFactor = 1;
  if (d == Difficulty::hard) {
    hpFactor = 2;
    speedFactor = 1.25f;
  } else if (d == Difficulty::extreme) {
    hpFactor = 4;
    speedFactor = 1.5f;
  } else {
    // Normal difficulty leaves hp, _hpBase and _baseSpeed as they are.
    return;
  }
  // From the authored values: an enemy activated again (a freed soldier, a retried wave) must not
  // double its points each time.
  _hpBase = _hpAuthored * hpFactor;
  // With 10 authored points this gives 20 on hard and 40 on extreme, and a second activation gives
  // the same result.
  hp = _hpBase;
  _baseSpeed = _speedAuthored * speedFactor;
  if (_agent) _agent->speed = _baseSpeed;
  // The bar keeps its creation width until the first hit.
}

// ---- hits and death --------------------------------------------------------------------------

void Enemy::TakeDamage(float damage, const sc::Vec3& projection) {
  // Damage is ignored before activation, after Unactivation, during a StopMouvement freeze and for
  // soldiers, whose death goes through SoldierDeath instead.
  if (!_isActivated || _onceStop || _soldier) return;
  if (_props) {
    // World objects lose no hit points here: a hit that passes the check above only raises OnDie,
    // and their listeners decide what follows.
    OnDie.Raise();
    return;
  }
  if (hpBar) hpBar->color = Palette::HpBar();
  hp -= damage;
  // A hit with zero damage keeps the current motion but still plays the reaction and raises OnHit.
  if (damage > 0) StopVelocity();
  // Written as a negated test so that a NaN total also counts as dead. With 10 points, a hit of 4
  // leaves 6 and a bar of 60, and a second hit of 6 kills.
  if (!(hp > 0)) {
    Die(projection);
    return;
  }
  if (_animator) _animator->SetTrigger("Hit");
  SetBarWidth(hp * 10);
  // Whatever push the hit gave is cancelled after a second, so the body does not keep sliding
  // while the agent walks.
  InvokeCallback(1.0f, [this] { StopVelocity(); });
  OnHit.Raise();
}

void Enemy::Die(const sc::Vec3& projection) {
  if (_props) return;
  Step* step = CurrentMapStep();
  // The death counts once, and only while the current step lists this enemy. Anything else earns
  // nothing: a soldier goes up in smoke, another enemy is left as it was.
  if (!step || _onceDead || !step->Contains(this)) {
    if (_soldier) SoldierDeath();
    return;
  }
  PlaySound("DeathMan" + std::to_string(sc::Random::Range(1, 11)), 1, sc::Random::Range(0.8f, 1.2f));
  // Set before the step and the listeners are told, so a further Die call that they cause stops at
  // the check above.
  _onceDead = true;
  if (Character* c = PlayerCharacter()) {
    if (c->ultimateManager && c->ultimateManager->ultimateState) c->ultimateManager->RemoveTarget(this);
  }
  if (GAME && GAME->menuGame) GAME->menuGame->AddUltimatePoints(ultimatePoints);
  ActivateRagdoll(projection);
  // The step removes the enemy from its wave and destroys its object 4 s later.
  step->CheckEndStep(this);
  if (_hpBarObject) sc::Destroy(_hpBarObject.get());
  GainCoin();
  // Raised last, when the enemy has already left its wave; EnemyBarrel relies on this when it
  // counts who is left.
  OnDie.Raise();
}

// A soldier gets SoldierDeath, other enemies go through the counted Die without a push. Repeated
// calls are harmless to the rewards because both paths look at _onceDead. _mc is cleared in either
// case, so Update stops hunting.
void Enemy::DieMC() {
  if (_soldier) {
    if (!_onceDead) SoldierDeath();
  } else {
    Die(sc::Vec3(0));
  }
  _mc = false;
}

void Enemy::StopVelocity() {
  if (!_rb) return;
  _rb->SetVelocity(sc::Vec3(0));
  _rb->SetAngularVelocity(sc::Vec3(0));
}

// ---- ragdoll ---------------------------------------------------------------------------------

void Enemy::ActivateRagdoll(const sc::Vec3& projection) {
  if (_props) return;
  // Reference height for the freeze in Update, taken before the body starts to fall.
  _deathHeight = transform()->position().y;
  if (_rb) _rb->isKinematic = false;
  // The root's solid shape goes; the parts' own colliders take over.
  for (sc::Collider* c : gameObject()->GetComponents<sc::Collider>())
    if (!c->isTrigger) sc::DestroyImmediate(c);
  // Animator and agent go off before the parts are released, as both would otherwise keep moving
  // the body against the physics.
  if (_animator) _animator->SetEnabled(false);
  if (_agent) _agent->SetEnabled(false);
  // This switches on every collider still attached. The solid root shape was destroyed at once,
  // not at the end of the frame, so it cannot come back here and collide with the parts.
  for (sc::Collider* c : GetComponentsInChildren<sc::Collider>(true)) c->SetEnabled(true);
  for (sc::Rigidbody* b : GetComponentsInChildren<sc::Rigidbody>(true)) {
    b->useGravity = true;
    b->isKinematic = false;
    // Each body gets the whole force, so the total push grows with the number of parts.
    b->AddForce(projection);
  }
}

void Enemy::DesactivateRagdoll() {
  if (_props) return;
  for (sc::Collider* c : GetComponentsInChildren<sc::Collider>(true)) c->SetEnabled(false);
  for (sc::Rigidbody* b : GetComponentsInChildren<sc::Rigidbody>(true)) {
    b->useGravity = false;
    b->isKinematic = true;
  }
}

// ---- rewards ---------------------------------------------------------------------------------

void Enemy::GainCoin() {
  // Enemies worth no ultimate points give neither coins nor the coin effect.
  if (!(ultimatePoints > 0)) return;
  Map* map = CurrentMap();
  if (sc::GameObject* fx = FxDictionnary::Instantiate("CoinEnemy", transform()->position(), sc::Quat(1, 0, 0, 0),
                                                      map ? map->transform() : nullptr))
    fx->transform()->SetLocalEulerAngles({-90, 0, 0});
  // A 50-point enemy pays 250 coins on normal, 500 on hard and 750 on extreme.
  if (PLAYER) PLAYER->ManageCoins(ultimatePoints * 5 * DifficultyCoinFactor());
}

// ---- status effects --------------------------------------------------------------------------

void Enemy::FallFlat() {
  if (_props) return;
  if (_agent) _agent->speed = 0;
  if (_animator) _animator->SetTrigger("Fall");
  // The instance id makes the sound keys differ from one enemy to the next.
  const std::string id = std::to_string(GetInstanceID());
  PlaySpatial("FallFlat", 1, 1, transform(), 250, "FallFlat" + id);
  InvokeCallback(0.75f, [this, id] { PlaySpatial("ImpactGround", 1, 1, transform(), 250, "ImpactGround" + id); });
  if (hpBar) hpBar->color = Palette::HpBar();
  // The fall costs one point directly, without TakeDamage, so the checks for activation, freeze
  // and soldier do not apply here.
  hp -= 1;
  OnFall.Raise();
  if (hp > 0) {
    SetBarWidth(hp * 10);
    InvokeCallback(1.0f, [this] { StopVelocity(); });
  } else {
    // The push points down along the body's own axis and has length one, so the corpse mostly just
    // drops.
    Die(-transform()->up());
  }
  InvokeCallback(4.0f, [this] {
    if (_agent) _agent->speed = _baseSpeed;
  });
}

void Enemy::SlowDown() {
  if (_props || _soldier) return;
  if (_agent) _agent->speed = _baseSpeed * 0.5f;
  if (_animator) _animator->SetFloat("Speed", animSpeed * 0.5f);
  SetSkinColor(true);
  _slowBool = true;
  // Slowing an enemy again restarts the count; speeds are taken from the base values, so they do
  // not halve twice.
  _slowTimer = 6;
}

void Enemy::StopSlow() {
  _slowBool = false;
  if (_agent) _agent->speed = _baseSpeed;
  if (_animator) _animator->SetFloat("Speed", animSpeed);
  SetSkinColor(false);
}

void Enemy::SetSkinColor(bool slowed) {
  // Empty when Awake found no renderer, or never ran, as with world objects that skip it.
  if (!_skinRenderer) return;
  for (auto& part : _skinParts)
    if (part.renderer) part.renderer->material.color = slowed ? kCyan : part.baseColor;
}

bool Enemy::AgentSteerable() const {
  return !_onceDead && !_bubbled && _agent && _agent->isActiveAndEnabled();
}

void Enemy::Fear(float time) {
  // One fright at a time: a second would add another skull, and the first callback would end both
  // early.
  if (_onceFear || _props || _soldier) return;
  const std::string id = std::to_string(GetInstanceID());
  PlaySpatial("Fear", 0.5f, sc::Random::Range(0.75f, 1.2f), transform(), 500, "Fear" + id);
  sc::Ref<sc::GameObject> skull(
      FxDictionnary::Instantiate("SkullFear", transform()->position() + sc::Vec3(0, 7, 0), sc::Quat(1, 0, 0, 0), transform()));
  if (_animator) _animator->SetBool("Run", true);
  // The enemy runs back to where it was created. A dead, bubbled or stunned one only gets the pose
  // and the skull.
  if (AgentSteerable()) _agent->SetDestination(_startPos);
  _onceFear = true;
  InvokeCallback(time, [this, skull] {
    if (_animator) _animator->SetBool("Run", false);
    // A corpse, a bubble or a stunned body keeps its agent as it is.
    if (AgentSteerable()) {
      if (Character* c = PlayerCharacter()) _agent->SetDestination(c->transform()->position());
    }
    _onceFear = false;
    // The skull may already have gone with its parent, hence the check.
    if (skull) sc::Destroy(skull.get());
  });
}

void Enemy::Flashed(float time) {
  if (_onceFlashed || _props || _soldier) return;
  _onceFlashed = true;
  // Turning the agent off, rather than setting its speed to zero, also makes AgentSteerable false,
  // so Fear and ChangeTarget leave the route alone during the stun.
  if (_agent) _agent->SetEnabled(false);
  if (_animator) _animator->SetBool("Dizzy", true);
  sc::Ref<sc::GameObject> star(FxDictionnary::Instantiate("StunStar", transform()->position() + 3.0f * transform()->up(),
                                                          sc::Quat(1, 0, 0, 0), transform()));
  InvokeCallback(time, [this, star] {
    // A bubble keeps its pose and its star: it floats dizzy until the effect that holds it ends.
    if (_bubbled) return;
    if (star) sc::Destroy(star.get());
    // A corpse keeps its agent off.
    if (_onceDead) return;
    if (_agent) {
      _agent->SetEnabled(true);
      // The route is set again because the character may have moved during the stun.
      if (Character* c = PlayerCharacter()) _agent->SetDestination(c->transform()->position());
    }
    _onceFlashed = false;
    if (_animator) _animator->SetBool("Dizzy", false);
  });
}

// Hands the body to physics without gravity, so that it floats and outside forces can carry it.
// Nothing here ends the state; if the enemy dies, ActivateRagdoll turns gravity and colliders back
// on.
void Enemy::Bubbled() {
  if (_props || _soldier) return;
  if (_rb) _rb->isKinematic = false;
  if (_animator) _animator->SetEnabled(false);
  if (_agent) _agent->SetEnabled(false);
  _bubbled = true;
  for (sc::Rigidbody* b : GetComponentsInChildren<sc::Rigidbody>(true)) {
    b->useGravity = false;
    b->isKinematic = false;
  }
  // Without colliders the floating enemy neither blocks anything nor touches the player.
  for (sc::Collider* c : GetComponentsInChildren<sc::Collider>(true)) c->SetEnabled(false);
}

// ---- companion freeze ------------------------------------------------------------------------

bool Enemy::StopMouvement() {
  // Returns whether the freeze took hold. It is refused when another state already controls the
  // body.
  if (_bubbled || _onceFlashed || _onceDead || _onceStop || _props) return false;
  if (_agent) _agent->speed = 0;
  if (_rb) _rb->isKinematic = true;
  _onceStop = true;
  return true;
}

bool Enemy::ResetMouvement() {
  // Only undoes a freeze made by StopMouvement, and only on an active enemy, so one stopped by a
  // lost game does not walk again.
  if (!_isActivated || !_onceStop) return false;
  if (_agent) _agent->speed = _baseSpeed;
  if (_rb) _rb->isKinematic = false;
  _onceStop = false;
  return true;
}

void Enemy::ActionPlay(float stopTimer, std::function<void()> OnComplete) {
  if (_animator) _animator->SetBool("Action", true);
  InvokeCallback(stopTimer, [this, OnComplete = std::move(OnComplete)] {
    if (_animator) _animator->SetBool("Action", false);
    // Runs after the pose has ended; an empty function is allowed.
    if (OnComplete) OnComplete();
  });
}

void Enemy::ChangeTarget(bool change, sc::Transform* t) {
  if (_props || !AgentSteerable()) return;
  if (change) {
    // Takes the position once and does not follow t. With a null t the old route stays.
    if (t) _agent->SetDestination(t->position());
  } else if (Character* c = PlayerCharacter()) {
    _agent->SetDestination(c->transform()->position());
  }
}

// ---- reaching the player ---------------------------------------------------------------------

void Enemy::Attack() {
  if (_props) return;
  if (_animator) _animator->SetTrigger("Attack");
}

void Enemy::Impact() {
  PlaySound("SwordSwipe" + std::to_string(sc::Random::Range(1, 5)), 1, sc::Random::Range(0.8f, 1.2f));
  if (CAM) CAM->CamShake(0.2f, 0.2f);
  if (Character* c = PlayerCharacter()) c->Die();
}

void Enemy::Unactivation() {
  if (_animator) _animator->SetBool("Walk", false);
  if (_agent) _agent->speed = 0;
  _isActivated = false;
}

// ---- mind control ----------------------------------------------------------------------------

void Enemy::MindControlled() {
  if (_props) return;
  Map* map = CurrentMap();
  // The wave being fought now replaces the one taken at creation, so the search looks among
  // current opponents.
  currentStep = sc::Ref<Step>(map ? map->CurrentStep() : nullptr);
  sc::Vec3 p = transform()->position();
  FxDictionnary::Instantiate("EffectMC", p, sc::Quat(1, 0, 0, 0), transform());
  FxDictionnary::Instantiate("ConstantMC", p + sc::Vec3(0, 2, 0), sc::Quat(1, 0, 0, 0), transform());
  // Four times the base speed: 3 becomes 12.
  if (_agent) _agent->speed = _baseSpeed * 4;
  _targetE = sc::Ref<Enemy>(SearchEnemy());
  // Set after the search, which may already have called DieMC and cleared it. The call below then
  // clears it again when no target was found.
  _mc = true;
  if (!_targetE) DieMC();
}

Enemy* Enemy::SearchEnemy() {
  if (!currentStep) {
    Map* map = CurrentMap();
    // The step is only stored here and the answer is still null; the next search, from Update,
    // uses it.
    if (map && !map->steps.empty()) currentStep = sc::Ref<Step>(map->CurrentStep());
    else DieMC();
    return nullptr;
  }
  const auto& list = currentStep->enemies;
  if (list.empty() || !list.front()) {
    DieMC();
    return nullptr;
  }
  Enemy* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& e : list) {
    if (!e || e.get() == this) continue;
    float d = Distance(transform(), e->transform());
    if (d < bestDistance) {  // strict: the earlier member wins a tie
      bestDistance = d;
      best = e.get();
    }
  }
  // Reached when this enemy is the only one left in the wave. For distances 5, 3 and 3 the loop
  // picks the second enemy.
  if (!best) DieMC();
  return best;
}

float Enemy::Distance(sc::Transform* a, sc::Transform* b) const { return glm::distance(a->position(), b->position()); }

void Enemy::ImpactMC() {
  if (!_props && _targetE) {
    PlaySound("SwordSwipe" + std::to_string(sc::Random::Range(1, 5)), 1, sc::Random::Range(0.8f, 1.2f));
    if (CAM) CAM->CamShake(0.2f, 0.2f);
    // Points from the attacker to the target and grows with distance: 2 units apart give a force
    // of 1000.
    sc::Vec3 push = (_targetE->transform()->position() - transform()->position()) * 500.0f;
    _targetE->TakeDamage(150, push);
  }
  // Each turned enemy strikes once.
  DieMC();
}

// An uncounted death: no coins, no gauge points, no OnDie and no word to the step. The object goes
// without a ragdoll.
void Enemy::SoldierDeath() {
  _onceDead = true;
  Map* map = CurrentMap();
  FxDictionnary::Instantiate("HitSmoke", transform()->position() + 3.0f * transform()->up(), sc::Quat(1, 0, 0, 0),
                             map ? map->transform() : nullptr);
  if (_hpBarObject) sc::Destroy(_hpBarObject.get());
  sc::Destroy(gameObject());
  _mc = false;
}

// ---- hit-point bar ---------------------------------------------------------------------------

void Enemy::SetBarWidth(float w) {
  if (!hpBar) return;
  if (sc::ui::RectTransform* rt = hpBar->rectTransform()) rt->sizeDelta.x = w;
}

void Enemy::FaceBarToCharacter() {
  Character* c = PlayerCharacter();
  if (!_hpBarObject || !c) return;
  sc::Transform* bar = _hpBarObject->transform();
  sc::Vec3 away = bar->position() - c->transform()->position();
  away.y = 0;
  // The bar turns its back axis to the character and stays upright because the height is dropped.
  // Standing right above or below leaves no direction to normalize, so the old one is kept.
  if (glm::length(away) > 1e-4f) bar->SetForward(glm::normalize(away));
}

}  // namespace Oxvale
