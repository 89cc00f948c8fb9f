#include "enemies/Enemy.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(Enemy, KXBehaviour) {}

void Enemy::Awake() {}
void Enemy::Start() {}
void Enemy::Update() {}
void Enemy::OnTriggerEnter(sc::Collider&) {}
void Enemy::OnDestroyNotQuitting() {}
void Enemy::Activation() { SC_PENDING(); }
void Enemy::TakeDamage(float, const sc::Vec3&) { SC_PENDING(); }
void Enemy::Die(const sc::Vec3&) { SC_PENDING(); }
void Enemy::FallFlat() { SC_PENDING(); }
void Enemy::SlowDown() { SC_PENDING(); }
void Enemy::Fear(float) { SC_PENDING(); }
void Enemy::Flashed(float) { SC_PENDING(); }
void Enemy::Bubbled() { SC_PENDING(); }
bool Enemy::StopMouvement() { SC_PENDING(); return false; }
bool Enemy::ResetMouvement() { SC_PENDING(); return false; }
void Enemy::ActionPlay(float, std::function<void()>) { SC_PENDING(); }
void Enemy::ChangeTarget(bool, sc::Transform*) { SC_PENDING(); }
void Enemy::MindControlled() { SC_PENDING(); }
void Enemy::Attack() { SC_PENDING(); }
void Enemy::Impact() { SC_PENDING(); }
void Enemy::ImpactMC() { SC_PENDING(); }
void Enemy::Unactivation() { SC_PENDING(); }
void Enemy::ActivateRagdoll(const sc::Vec3&) { SC_PENDING(); }
void Enemy::DesactivateRagdoll() { SC_PENDING(); }
void Enemy::GainCoin() { SC_PENDING(); }
void Enemy::SoldierDeath() { SC_PENDING(); }
Enemy* Enemy::SearchEnemy() { return nullptr; }
float Enemy::Distance(sc::Transform* a, sc::Transform* b) const { return glm::distance(a->position(), b->position()); }
void Enemy::StopVelocity() { SC_PENDING(); }
void Enemy::StopSlow() { SC_PENDING(); }
void Enemy::SetUpDifficulty() { SC_PENDING(); }
void Enemy::SetBarWidth(float) { SC_PENDING(); }

}  // namespace Oxvale
