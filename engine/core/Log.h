#pragma once
// Log: levelled log lines with fixed prefixes. Bad data is reported through here, once,
// naming the file, object and field. Main thread only (no locking needed by design,
// but the sink is guarded anyway so stray worker threads cannot corrupt it).
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void Write(LogLevel level, std::string_view message);
  static void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
  static void Info(std::string_view m) { Write(LogLevel::Info, m); }
  static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
  static void Error(std::string_view m) { Write(LogLevel::Error, m); }

  // Lines below this level are not printed to stderr (sinks still receive everything).
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
  // Extra receivers, e.g. a test capturing lines. Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Builds a message from streamable parts: Log::Info(Str("loaded ", n, " objects")).
template <class... Args>
std::string Str(Args&&... args) {
  std::ostringstream os;
  (os << ... << args);
  return os.str();
}

// RAII capture of every log line, for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  int Count(std::string_view needle) const;
  bool Contains(std::string_view needle) const { return Count(needle) > 0; }
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace sc
