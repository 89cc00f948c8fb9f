#pragma once
// The ultimates that take an enemy apart tell a barrel enemy so, through its `crushed` flag,
// so that it releases nothing when it dies. The barrel component is reached by its registered
// type and field names, so that this code does not depend on the world objects' headers.
namespace Oxvale {

class Enemy;

// Sets `crushed` on the enemy's barrel component, if it carries one. Returns whether it did.
bool CrushBarrel(Enemy* e);

}  // namespace Oxvale
