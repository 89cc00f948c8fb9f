#pragma once
// PlayBot: plays the game the way a person does, only through pointer input in screen pixels
// (sc::Input::Queue): drags on empty screen to turn toward the nearest enemy, strokes over the
// unlocked points of the skill disk, presses on the menus' buttons and on the close button of a
// full-screen ad. It reads the game's state to decide, never calls a game operation. Decisions
// use frames and game time only, and its own seeded generator, so a headless run on a seed
// plays (and reports) the same way every time.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/Pointer.h"

namespace sc {
class GameObject;
}

namespace Oxvale {

class Enemy;
class Point;

struct BotLevelReport {
  int attempt = 0;    // 1 for the first level played in this run
  int level = 0;      // the game's level number
  bool won = false;
  bool timedOut = false;
  float time = 0;     // game seconds in Playing
  int discovered = 0;
  int cast = 0;
  int killed = 0;
  int coins = 0;
  int spells = 0;     // distinct spells cast
};

class PlayBot : public sc::Behaviour {
  SC_OBJECT(PlayBot)
 public:
  int levels = 1;              // level attempts to play before quitting
  uint64_t seed = 1;
  float levelTimeLimit = 240;  // game seconds; past it the attempt counts as lost
  float stuckLimit = 120;      // real seconds outside Playing with nothing to press: give up
  bool quitWhenDone = true;    // ask the engine to quit (exit code 0, or 1 if level 1 was not won)
  int untilLevel = 0;          // > 0: done once this level is won
  int maxLossesInRow = 0;      // > 0: give up (exit code 1) when one level is lost this many times in a row
  std::string difficulty;      // chosen on the home screen before the first level (empty: as stored)
  std::string shotPrefix;      // with a window: "<prefix>-<spell>-<n>.png" while spells hit
  // Each finished report line, and the summary, as they are printed.
  std::function<void(const std::string&)> output;

  const std::vector<BotLevelReport>& reports() const { return _reports; }
  bool finished() const { return _finished; }
  int exitCode() const { return _exitCode; }
  // Every line printed so far (the per-level lines and the summary).
  const std::string& transcript() const { return _transcript; }
  static std::string FormatLine(const BotLevelReport& r);

  void Start() override;
  void Update() override;

 private:
  // A scripted gesture: events with the frame (from now) they are queued on.
  struct Scheduled {
    int frame;
    sc::PointerEvent e;
  };
  struct PatternStats {
    int casts = 0;
    float score = 0;   // running mean of damage per second of its cast window
    bool stuck = false;
    bool wide = false;  // once hit a citizen: not cast while one stands in the field
  };

  void Emit(const std::string& line);
  void Trace(const std::string& line) const;
  void Schedule(int frameOffset, sc::PointerPhase phase, sc::Vec2 pos);
  bool Busy() const { return !_queue.empty(); }
  void Tap(sc::Vec2 pos, int holdFrames = 3);
  void Drag(sc::Vec2 from, sc::Vec2 to, int frames);

  bool HandleOverlay();
  bool HomeRoutine(class Game* game);
  bool DexShopping(class Game* game);
  bool HandleRatePopup();
  bool PressButton(sc::GameObject* button);
  void PlayLevel();
  void StartRecord();
  void FinishRecord(bool won, bool timedOut);
  void Finish();
  void TrackEnemies();

  Enemy* NearestEnemy(bool activeOnly) const;
  bool CitizenAtRisk(Enemy* target);
  void CollectMap();
  const std::vector<sc::Ref<Enemy>>& Citizens();
  static bool Standing(Enemy* citizen);
  bool CitizenNearby();
  // Yaw and pitch errors (degrees) from the aim ray to `target`.
  bool AimError(const sc::Vec3& target, float& yawErr, float& pitchErr) const;
  // Turn by a drag on empty screen; false when nothing needed it.
  bool TurnBy(float yaw, float pitch);
  sc::Vec2 EmptySpot() const;
  std::vector<Point*> UsablePoints() const;
  std::vector<std::string> CandidatePatterns(const std::vector<Point*>& pts) const;
  int Binding(const std::string& pattern) const;
  // The measured score of a spell by name (-1 when never cast), and the best of the known ones.
  float SpellScore(const std::string& powerName) const;
  float BestScore() const;
  bool SpellWide(const std::string& powerName) const;
  int ActiveEnemies() const;
  // `threatDistance`: how far the nearest active enemy is.
  std::string ChoosePattern(const std::vector<std::string>& candidates, float threatDistance);
  // Screen position inside the point where a press reaches it (not hidden by another widget).
  bool PointSpot(Point* p, sc::Vec2& out) const;
  Point* PointOf(int index, const std::vector<Point*>& pts) const;
  // The turn the stroke's own drag will make; false when a point cannot be reached.
  bool PlanStroke(const std::string& pattern, const std::vector<Point*>& pts, float& yawTurn, float& pitchTurn);
  void StartStroke(const std::string& pattern);
  void AdvanceStroke();
  int DiscoveredTotal() const;
  float WaveHp();
  const std::vector<sc::Ref<Enemy>>& MapEnemies();
  std::string SpellName(const std::string& pattern) const;
  void CloseScore(float now);
  void MaybeShoot();

  std::vector<Scheduled> _queue;
  int _frame = 0;
  std::mt19937_64 _rng;
  std::vector<BotLevelReport> _reports;
  std::string _transcript;
  bool _finished = false;
  int _exitCode = 0;
  int _lastState = -1;
  float _idleReal = 0;   // real seconds without progress outside Playing

  // The level being played.
  bool _recording = false;
  BotLevelReport _cur;
  float _coinsAtStart = 0;
  int _discoveredAtStart = 0;
  std::map<int, bool> _deadSeen;  // enemy instance ids counted as killed
  std::map<std::string, bool> _spellsCast;  // this attempt's spells
  int _lossesInRow = 0;
  bool _gaveUp = false;
  bool _timedOut = false;

  // The cast in progress.
  std::map<std::string, PatternStats> _stats;
  std::string _castPattern;
  bool _castPending = false;   // stroke drawn, waiting for usingPower
  bool _wasUsingPower = false;
  float _castStart = 0;
  float _castHpBefore = 0;
  // The cast just over, scored once its effects had a moment to act.
  std::string _scorePattern;
  float _scoreStart = 0, _scoreHpBefore = 0, _scoreEnd = 0;
  int _castsSinceDiscovery = 0;
  int _discoveryWave = 0;  // instance id of the step of the last discovery
  int _castCount = 0;
  int _waitFrames = 0;
  std::string _stroke;  // the pattern being drawn, empty when none
  size_t _strokeIdx = 0;
  int _strokeStep = 0;
  sc::Vec2 _strokePos{0, 0}, _strokeFrom{0, 0};
  std::vector<sc::Vec2> _strokeJitter;
  std::map<std::string, int> _shots;
  int _shotPendingFrames = -1;
  float _lastShot = -10;
  float _ultPressed = -10;
  float _specialPressed = -10;
  float _quickPressed = -10;
  bool _difficultyChosen = false;
  int _difficultyTries = 0;
  struct HomeVisit {
    bool dexDone = false;
    bool bonusTried = false;
    int purchases = 0;
  } _homeVisit;
  std::string _shotName;
  bool _trace = false;
  int _collectedMap = 0;
  std::vector<sc::Ref<Enemy>> _enemies;
  std::set<int> _enemyIds;
  std::map<int, bool> _citizenSeenHit;
  std::map<std::string, float> _recentCasts;
  std::string _lastPattern;  // the last pattern cast by a stroke  // pattern → game time of its last cast
  std::vector<sc::Ref<Enemy>> _citizens;
};

}  // namespace Oxvale
