#include "casting/MenuGame.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(MenuGame, AMenu) {}

void MenuGame::Awake() { AMenu::Awake(); }
void MenuGame::Start() {}
void MenuGame::OnEnable() {}
void MenuGame::ResetUI() { SC_PENDING(); }
void MenuGame::CreateLine(Point*) { SC_PENDING(); }
void MenuGame::StopLine(Point*) { SC_PENDING(); }
void MenuGame::FinishLine() { SC_PENDING(); }
void MenuGame::DelLine() { SC_PENDING(); }
void MenuGame::AddUltimatePoints(float) { SC_PENDING(); }
void MenuGame::ResetUltimate(bool) { SC_PENDING(); }
void MenuGame::StartUltimate() { SC_PENDING(); }
void MenuGame::UltimateReady() { SC_PENDING(); }
void MenuGame::ChangeSpecialSkill(SpecialMove) { SC_PENDING(); }
void MenuGame::SpecialButton() { SC_PENDING(); }
void MenuGame::LockSystem() { SC_PENDING(); }
void MenuGame::Locking(sc::GameObject*, bool) { SC_PENDING(); }
void MenuGame::TutoCTA() { SC_PENDING(); }

}  // namespace Oxvale
