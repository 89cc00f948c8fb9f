/*
 * Prints lines at or above the console level to stderr and passes every line, whatever its level,
 * to the registered sinks. Writing copies the sink list under the mutex, releases it, then calls
 * the sinks in the order they were added. A capture is such a sink, registered for exactly its own
 * lifetime.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace sc {
namespace {
struct LogState {
  std::mutex mutex;
  LogLevel console = LogLevel::Info;
  int nextId = 1;
  std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.console) {
      // The view need not end in a null byte, so its length is passed as the precision.
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(message.size()), message.data());
    }
    // The mutex is not recursive: a sink that logs or removes itself would deadlock if called
    // under the lock.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  std::string line(message);
  for (auto& sink : sinks) sink(level, line);
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().console = level;
}
LogLevel Log::ConsoleLevel() { return State().console; }

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  // Ids are not reused, so removing one twice does nothing.
  int id = State().nextId++;
  State().sinks.emplace_back(id, std::move(sink));
  return id;
}
void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  auto& v = State().sinks;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->first == id) {
      v.erase(it);
      return;
    }
  }
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }
int LogCapture::Count(std::string_view needle) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace sc
