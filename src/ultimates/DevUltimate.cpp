/*
 * Prepares the chosen ultimate shortly after each entry into the Playing state and, when a prefix
 * is set, photographs the running cut-scene. Update is a small state machine: _since below zero
 * waits for a mode to start, otherwise it measures the run, and _pending holds back everything
 * else until a requested capture is written.
 */
#include "ultimates/DevUltimate.h"

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "engine/render/Renderer.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(DevUltimate, KXBehaviour) { t.Field("type", &DevUltimate::type); }

void DevUltimate::Start() {
  if (!GAME) {
    sc::Log::Warning("DevUltimate: no game; the ultimate is left as authored");
    return;
  }
  GAME->onStateChange.Subscribe(this, [this](Game::States s) {
    // After the state's own entry actions, which reset the gauge.
    if (s == Game::States::Playing) InvokeCallback(0.1f, [this] { Prepare(); });
  });
}

void DevUltimate::OnDestroyNotQuitting() {
  if (GAME) GAME->onStateChange.UnsubscribeAll(this);
}

void DevUltimate::Update() {
  if (_pending >= 0) {
    // A request sets _pending to 1; the next Update lowers it to 0 and the one after to -1, which
    // is when the picture is written.
    if (--_pending < 0 && !sc::Renderer::lastCapture().empty()) sc::Renderer::WritePng(_pendingName, sc::Renderer::lastCapture());
    return;
  }
  static const float kShots[] = {0.8f, 1.6f, 2.6f, 3.6f, 4.4f, 5.2f, 6.0f, 7.0f, 8.0f, 8.6f, 9.2f};
  Character* chara = PLAYER ? PLAYER->Character() : nullptr;
  UltimateManager* um = chara ? chara->ultimateManager.get() : nullptr;
  if (_since < 0) {
    // A run is followed from its start until its last shot, past the end of the mode.
    if (!um || !um->modeRunning()) return;
    _start = sc::Time::time();
    ++_runs;
    _since = 0;
    _nextShot = 0;
  } else {
    _since = sc::Time::time() - _start;
    // Waiting resumes only when the shots are used up and the mode has ended, so one run is not
    // counted twice.
    if (_nextShot >= std::size(kShots) && !(um && um->modeRunning())) _since = -1;
  }
  if (shotPrefix.empty() || !sc::Renderer::active() || _nextShot >= std::size(kShots) || _since < kShots[_nextShot]) return;
  // The added 0.5 rounds to whole tenths: run 1 at 0.8 s ends in "-1-8.png".
  _pendingName = shotPrefix + "-" + std::to_string(_runs) + "-" + std::to_string(int(kShots[_nextShot] * 10 + 0.5f)) + ".png";
  ++_nextShot;
  sc::Log::Info(sc::Str("DevUltimate: ", _pendingName, " at ", _since, " s"));
  sc::Renderer::RequestCapture();
  _pending = 1;
}

void DevUltimate::Prepare() {
  Character* chara = PLAYER ? PLAYER->Character() : nullptr;
  if (chara && chara->ultimateManager) chara->ultimateManager->currentUltType = UltType(type);
  if (GAME && GAME->menuGame) GAME->menuGame->AddUltimatePoints(100);
  sc::Log::Info(sc::Str("DevUltimate: ultimate ", type, " with a full gauge"));
}

}  // namespace Oxvale
