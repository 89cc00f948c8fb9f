#pragma once
// Local notifications: a schedule kept as JSON in <dataDir>/notifications.json, so scheduled
// notifications survive restarts. Times are wall-clock (seconds since the epoch). The stand-in
// "shows" a notification when its time has come: it is recorded in standins/notifications.jsonl
// and onDelivered is raised, on the main thread in the platform system's Update (the first one
// also delivers those that fell due while the game was closed). A damaged schedule file is
// reported, renamed aside and replaced by an empty schedule.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace sc {

struct LocalNotification {
  int id = 0;
  std::string title;
  std::string body;
  std::string channel = "default";
  int64_t fireTime = 0;        // seconds since the epoch
  int64_t repeatSeconds = 0;   // 0: once
};

class LocalNotifications {
 public:
  // Schedules a notification `delaySeconds` from now. Returns its id (> 0).
  static int Schedule(const std::string& title, const std::string& body, int64_t delaySeconds, int64_t repeatSeconds = 0,
                      const std::string& channel = "default");
  static bool Cancel(int id);
  static void CancelAll();
  // Scheduled notifications, soonest first.
  static std::vector<LocalNotification> Pending();
  static Event<const LocalNotification&>& onDelivered();

  // The wall clock, replaceable in tests (null: the system clock).
  static void SetClock(std::function<int64_t()> now);
  static int64_t Now();

  // Called by the platform system.
  static void Configure(const std::string& dataDir);
  static void Update();
  static void Shutdown();
};

}  // namespace sc
