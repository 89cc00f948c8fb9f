#include "engine/platform/LocalNotifications.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/platform/StandInSupport.h"

namespace sc {

namespace {
struct NotificationState {
  std::filesystem::path file;
  std::vector<LocalNotification> items;
  int nextId = 1;
  Event<const LocalNotification&> delivered;
  std::function<int64_t()> clock;
  // Without this flag a folder that cannot be written would log a warning at each save.
  bool writeFailureReported = false;  // one line until a write succeeds again
};
NotificationState& S() {
  static NotificationState s;
  return s;
}

void SortByTime(std::vector<LocalNotification>& v) {
  // The id breaks ties, so notifications due in the same second come out in the order of their
  // ids.
  std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id; });
}

void Save() {
  auto& s = S();
  // An empty path means no data folder was configured; the schedule then lives in memory only.
  if (s.file.empty()) return;
  Json list = Json::array();
  for (auto& n : s.items)
    list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}, {"channel", n.channel},
                    {"fireTime", n.fireTime}, {"repeatSeconds", n.repeatSeconds}});
  if (WriteDataFile(s.file, {{"version", 1}, {"nextId", s.nextId}, {"notifications", list}})) {
    s.writeFailureReported = false;
  } else if (!s.writeFailureReported) {
    s.writeFailureReported = true;
    Log::Warning(Str("[Notifications] cannot write ", s.file.string(), "; the schedule is kept in memory only"));
  }
}

// Id and fire time are required and must be integers; the other fields keep their defaults when
// absent or of another type. A negative repeat becomes 0, meaning once, and ids below 1 are
// refused.
bool ParseItem(const Json& j, LocalNotification& n) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("fireTime") ||
      !j["fireTime"].is_number_integer())
    return false;
  n.id = j["id"].get<int>();
  n.fireTime = j["fireTime"].get<int64_t>();
  if (j.contains("title") && j["title"].is_string()) n.title = j["title"];
  if (j.contains("body") && j["body"].is_string()) n.body = j["body"];
  if (j.contains("channel") && j["channel"].is_string()) n.channel = j["channel"];
  if (j.contains("repeatSeconds") && j["repeatSeconds"].is_number_integer())
    n.repeatSeconds = std::max<int64_t>(0, j["repeatSeconds"].get<int64_t>());
  return n.id > 0;
}
}  // namespace

int64_t LocalNotifications::Now() {
  auto& s = S();
  if (s.clock) return s.clock();
  return WallClock::NowSeconds();
}

void LocalNotifications::SetClock(std::function<int64_t()> now) { S().clock = std::move(now); }

int LocalNotifications::Schedule(const std::string& title, const std::string& body, int64_t delaySeconds, int64_t repeatSeconds,
                                 const std::string& channel) {
  auto& s = S();
  LocalNotification n;
  n.id = s.nextId++;
  n.title = title;
  n.body = body;
  n.channel = channel;
  // A negative delay counts as 0, so the notification is due at the next Update.
  n.fireTime = Now() + std::max<int64_t>(0, delaySeconds);
  n.repeatSeconds = std::max<int64_t>(0, repeatSeconds);
  s.items.push_back(n);
  StandInRecord::Append("notifications", {{"call", "Schedule"}, {"id", n.id}, {"title", title}, {"body", body},
                                          {"channel", channel}, {"fireTime", n.fireTime}, {"repeatSeconds", n.repeatSeconds}});
  Save();
  return n.id;
}

bool LocalNotifications::Cancel(int id) {
  auto& s = S();
  size_t before = s.items.size();
  std::erase_if(s.items, [id](const LocalNotification& n) { return n.id == id; });
  bool found = s.items.size() != before;
  StandInRecord::Append("notifications", {{"call", "Cancel"}, {"id", id}, {"found", found}});
  // An unknown id changes nothing, so the file is not rewritten, though the call is still
  // recorded.
  if (found) Save();
  return found;
}

void LocalNotifications::CancelAll() {
  S().items.clear();
  StandInRecord::Append("notifications", {{"call", "CancelAll"}});
  Save();
}

std::vector<LocalNotification> LocalNotifications::Pending() {
  // Sorts a copy; the stored list keeps its own order.
  auto v = S().items;
  SortByTime(v);
  return v;
}

Event<const LocalNotification&>& LocalNotifications::onDelivered() { return S().delivered; }

void LocalNotifications::Configure(const std::string& dataDir) {
  auto& s = S();
  s.items.clear();
  s.nextId = 1;
  s.writeFailureReported = false;
  s.file = dataDir.empty() ? std::filesystem::path() : std::filesystem::path(dataDir) / "notifications.json";
  if (s.file.empty()) return;
  auto j = ReadDataFile(s.file, "Notifications");
  if (!j) return;
  if (!j->contains("notifications") || !(*j)["notifications"].is_array()) {
    Log::Warning(Str("[Notifications] ", s.file.string(), " has no notification list; the schedule starts empty"));
    return;
  }
  int skipped = 0;
  for (auto& e : (*j)["notifications"]) {
    LocalNotification n;
    // Of entries with the same id the first is kept and later ones count as skipped, so Cancel(id)
    // means one notification.
    if (ParseItem(e, n) && std::none_of(s.items.begin(), s.items.end(), [&](auto& o) { return o.id == n.id; })) {
      s.items.push_back(n);
      s.nextId = std::max(s.nextId, n.id + 1);
    } else {
      ++skipped;
    }
  }
  // The saved counter may be above the highest id left in the list, which keeps ids of cancelled
  // or delivered notifications from being given out again. Taking the maximum also covers a
  // counter that is too low.
  if (j->contains("nextId") && (*j)["nextId"].is_number_integer()) s.nextId = std::max(s.nextId, (*j)["nextId"].get<int>());
  if (skipped) Log::Warning(Str("[Notifications] ", skipped, " damaged entries in ", s.file.string(), " were skipped"));
}

void LocalNotifications::Update() {
  auto& s = S();
  int64_t now = Now();
  // These are copies taken before repeats are advanced, so handlers see the time at which the
  // notification fell due.
  std::vector<LocalNotification> due;
  for (auto& n : s.items)
    if (n.fireTime <= now) due.push_back(n);
  if (due.empty()) return;
  std::erase_if(s.items, [now](const LocalNotification& n) { return n.fireTime <= now && n.repeatSeconds == 0; });
  for (auto& n : s.items)
    if (n.fireTime <= now && n.repeatSeconds > 0) {
      // Missed repeats are shown once; the next one is the first after now.
      int64_t periods = (now - n.fireTime) / n.repeatSeconds + 1;
      // With fireTime 100, a repeat of 60 and now 250, periods is 150 / 60 + 1 = 3 and the next
      // time is 280. When now equals fireTime, periods is 1, so the result is later than now in
      // both cases.
      n.fireTime += periods * n.repeatSeconds;
    }
  // The new schedule is saved before any handler runs, so delivered entries do not come back after
  // a restart, and handlers may schedule or cancel because the loop below walks its own list.
  Save();
  SortByTime(due);
  for (auto& n : due) {
    StandInRecord::Append("notifications", {{"call", "Delivered"}, {"id", n.id}, {"title", n.title}, {"body", n.body}, {"channel", n.channel}});
    s.delivered.Raise(n);
  }
}

// Nothing is saved here, as each change was written when it happened. Clearing the path keeps the
// emptied list from being written over the file.
void LocalNotifications::Shutdown() {
  auto& s = S();
  s.delivered.Clear();
  s.items.clear();
  s.file.clear();
  s.clock = nullptr;
}

}  // namespace sc
