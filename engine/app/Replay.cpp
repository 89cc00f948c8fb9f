/*
 * Stores a played run as one JSON file, feeds it back to the engine and names the first difference
 * in how it ended. SnapshotSave and RestoreSave move the starting save between a data folder and a
 * ReplayRun, while Write and Read move the ReplayRun to and from disk. Recorder and Player hang on
 * the same two hooks, the engine's frame length filter and the input's frame filter, and advance
 * the wall clock by the same lengths. Their hooks hold pointers to the object itself, the engine
 * and the run, so all three must live until End.
 */
#include "engine/app/Replay.h"

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"

namespace sc::Replay {

namespace {

using Json = nlohmann::json;
constexpr const char* kFormat = "sealcast-replay";
// Read accepts exactly this number, so a change to the layout that Write produces needs a new one.
constexpr int kFormatVersion = 1;
// Must stay equal to Engine::kHeadlessFrame: Recorder::End compares lengths with ==, and Player
// uses this value when no length is stored.
constexpr float kFrame = 1.0f / 60.0f;
// The data-folder files that hold the save; logs and stand-in records are not part of it.
const char* const kSaveFiles[] = {"prefs.sqlite", "prefs.sqlite-wal", "device.json", "notifications.json"};
// Carried as they are. The identifiers of device.json are not: a replay makes its own.
const char* const kCopiedFiles[] = {"notifications.json"};

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into four characters of six bits each and pads the tail with '='. For example
// "Ma" becomes "TWE=" and "M" becomes "TQ==". The casts to uint8_t keep bytes from 0x80 up from
// spreading sign bits over their neighbours.
std::string Encode64(const std::string& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
    for (int k = 3; k >= 0; --k) out += kB64[(v >> (6 * k)) & 63];
  }
  if (i < in.size()) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Collects six bits per character and emits a byte once eight are there. "TWE=" yields 'M' after
// the second character and 'a' after the third; the two bits left over are dropped. On false,
// `out` may hold a partial result.
bool Decode64(const std::string& in, std::string& out) {
  out.clear();
  if (in.size() % 4) return false;
  uint32_t v = 0;
  int bits = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '=') {
      // Padding may begin only in the last two places.
      if (i + 2 < in.size()) return false;
      break;
    }
    // The explicit length of 64 leaves out the terminating zero, so a zero byte in the input is
    // rejected.
    const char* p = std::char_traits<char>::find(kB64, 64, c);
    if (!p) return false;
    v = (v << 6) | uint32_t(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return true;
}

// An empty file gives an empty string; nothing is returned only when the file cannot be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// These letters are written to the recording, so PhaseOf must accept the same four.
const char* PhaseName(PointerPhase p) {
  switch (p) {
    case PointerPhase::Down: return "d";
    case PointerPhase::Move: return "m";
    case PointerPhase::Up: return "u";
    case PointerPhase::Cancel: return "c";
  }
  return "m";
}

bool PhaseOf(const std::string& s, PointerPhase& p) {
  if (s == "d") p = PointerPhase::Down;
  else if (s == "m") p = PointerPhase::Move;
  else if (s == "u") p = PointerPhase::Up;
  else if (s == "c") p = PointerPhase::Cancel;
  else return false;
  return true;
}

}  // namespace

void DropKeys(std::map<std::string, std::string>& values, const std::vector<std::string>& prefixes) {
  for (auto it = values.begin(); it != values.end();) {
    bool drop = false;
    // rfind with position 0 can match only at the start of the key. An empty prefix therefore
    // drops all keys.
    for (auto& p : prefixes) drop = drop || it->first.rfind(p, 0) == 0;
    it = drop ? values.erase(it) : std::next(it);
  }
}

void SnapshotSave(const std::filesystem::path& dataDir, const std::vector<std::string>& privatePrefixes,
                  ReplayRun& run) {
  run.startSave = ReadStoredValues(dataDir);
  // Private keys go before the values can reach Write.
  DropKeys(run.startSave, privatePrefixes);
  run.startFiles.clear();
  for (const char* name : kCopiedFiles) {
    std::error_code ec;
    auto p = dataDir / name;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    if (auto bytes = ReadFile(p)) run.startFiles[name] = std::move(*bytes);
  }
}

bool RestoreSave(const std::filesystem::path& dataDir, const ReplayRun& run, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // All names are checked before the first write, so a folder that already holds a save keeps it
  // unchanged.
  for (const char* name : kSaveFiles) {
    if (std::filesystem::exists(dataDir / name, ec)) {
      error = "the data folder " + dataDir.string() + " holds a save already; a replay starts from its own";
      return false;
    }
  }
  for (auto& [name, bytes] : run.startFiles) {
    bool known = false;
    for (const char* n : kCopiedFiles) known = known || name == n;
    if (!known) continue;  // never write outside the listed names
    std::ofstream out(dataDir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      error = "cannot write " + (dataDir / name).string();
      return false;
    }
  }
  // No preferences file is needed here: ReadStoredValues reports a missing one as an empty map
  // too.
  if (run.startSave.empty()) return true;
  // Any mode but File is treated as failure, since the values have to be in the folder's file when
  // the replay opens it.
  if (PlayerPrefs::Open(dataDir / "prefs.sqlite") != PrefsMode::File) {
    PlayerPrefs::Close();
    error = "cannot create the save in " + dataDir.string();
    return false;
  }
  for (auto& [key, typed] : run.startSave) {
    // Splits at the first colon only, so "string:a:b" gives the kind "string" and the value "a:b".
    auto colon = typed.find(':');
    std::string kind = typed.substr(0, colon), v = colon == std::string::npos ? "" : typed.substr(colon + 1);
    // stoi and stof throw on text that is no number or is out of range; that costs the one value,
    // not the whole restore.
    try {
      if (kind == "int") PlayerPrefs::SetInt(key, std::stoi(v));
      else if (kind == "float") PlayerPrefs::SetFloat(key, std::stof(v));
      else PlayerPrefs::SetString(key, v);
    } catch (const std::exception&) {
      Log::Warning("replay: the stored value " + key + " = " + typed + " cannot be read; it is left out");
    }
  }
  PlayerPrefs::Close();
  return true;
}

// Opens the database read-only and turns each row into typed text: kind 0 with value 5 becomes
// "int:5", kind 1 becomes "float:", any other kind "string:". A missing file is an ordinary empty
// save and gives no warning.
std::map<std::string, std::string> ReadStoredValues(const std::filesystem::path& dataDir) {
  std::map<std::string, std::string> values;
  auto file = dataDir / "prefs.sqlite";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Log::Warning("replay: cannot read the save " + file.string());
    // SQLite usually hands back a handle even when opening fails, and it must be closed; closing
    // null does nothing.
    sqlite3_close(db);
    return values;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      int kind = sqlite3_column_int(st, 1);
      const unsigned char* text = sqlite3_column_text(st, 2);
      // The text belongs to SQLite and is valid only until the next step, so it is copied. A NULL
      // value becomes empty text.
      std::string v = text ? reinterpret_cast<const char*>(text) : "";
      values[key] = (kind == 0 ? "int:" : kind == 1 ? "float:" : "string:") + v;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return values;
}

// Writes a neighbouring ".tmp" file and renames it over the target, so a failed write leaves an
// earlier recording intact.
bool Write(const std::filesystem::path& file, const ReplayRun& run, std::string& error) {
  Json j;
  j["format"] = kFormat;
  j["formatVersion"] = kFormatVersion;
  j["version"] = run.version;
  j["seed"] = run.seed;
  j["headless"] = run.headless;
  j["screen"] = {run.width, run.height};
  j["startMillis"] = run.startMillis;
  j["options"] = run.options;
  j["startSave"] = run.startSave;
  Json files = Json::object();
  // File bytes need not be valid UTF-8, which JSON strings require, hence base64.
  for (auto& [name, bytes] : run.startFiles) files[name] = Encode64(bytes);
  j["startFiles"] = files;
  j["frames"] = run.frames;
  j["deltas"] = run.deltas;
  // Each event is a bare array of frame, pointer id, phase letter, x and y. Read takes them by
  // position, so the order is part of the format.
  Json input = Json::array();
  for (auto& r : run.input)
    input.push_back({r.frame, r.event.id, PhaseName(r.event.phase), r.event.position.x, r.event.position.y});
  j["input"] = input;
  j["end"] = {{"report", run.report}, {"save", run.save}};
  // The replace handler swaps invalid UTF-8 for a substitute character; by default dump would
  // throw.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  auto tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    // Flushing first lets the check below see errors from data that was still buffered. The block
    // closes the file before the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::optional<ReplayRun> Read(const std::filesystem::path& file, const std::string& expectedVersion,
                              std::string& error) {
  auto text = ReadFile(file);
  if (!text) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    error = file.string() + " is damaged or cut short (not complete JSON)";
    return std::nullopt;
  }
  if (!j.is_object() || j.value("format", std::string()) != kFormat) {
    error = file.string() + " is not a recorded run";
    return std::nullopt;
  }
  if (j.value("formatVersion", 0) != kFormatVersion) {
    error = file.string() + " has recording format " + std::to_string(j.value("formatVersion", 0)) +
            "; this build reads format " + std::to_string(kFormatVersion);
    return std::nullopt;
  }
  ReplayRun run;
  // at() throws on a missing key and get() on a wrong type; together with the checks thrown below,
  // they end in one handler that reports the file as damaged.
  try {
    run.version = j.at("version").get<std::string>();
    if (run.version != expectedVersion) {
      error = file.string() + " was recorded by build " + run.version + "; this is build " + expectedVersion +
              ", which may play it differently";
      return std::nullopt;
    }
    run.seed = j.at("seed").get<uint64_t>();
    run.headless = j.at("headless").get<bool>();
    run.width = j.at("screen").at(0).get<int>();
    run.height = j.at("screen").at(1).get<int>();
    run.startMillis = j.at("startMillis").get<int64_t>();
    run.options = j.at("options");
    run.startSave = j.at("startSave").get<std::map<std::string, std::string>>();
    for (auto& [name, b64] : j.at("startFiles").items()) {
      std::string bytes;
      if (!Decode64(b64.get<std::string>(), bytes)) throw std::runtime_error("start file " + name + " is not base64");
      run.startFiles[name] = std::move(bytes);
    }
    run.frames = j.at("frames").get<int>();
    run.deltas = j.at("deltas").get<std::vector<float>>();
    for (auto& e : j.at("input")) {
      RecordedInput r;
      r.frame = e.at(0).get<int>();
      r.event.id = e.at(1).get<int>();
      if (!PhaseOf(e.at(2).get<std::string>(), r.event.phase)) throw std::runtime_error("unknown pointer phase");
      r.event.position = {e.at(3).get<float>(), e.at(4).get<float>()};
      // Several events may share a frame, but frames must not go backwards: Player walks the list
      // with one forward index and would get stuck at an event whose frame has passed.
      if (r.frame < 0 || r.frame >= run.frames || (!run.input.empty() && r.frame < run.input.back().frame))
        throw std::runtime_error("input out of order");
      run.input.push_back(r);
    }
    // An empty list is valid and means that all frames lasted 1/60 s.
    if (run.frames < 0 || (!run.deltas.empty() && int(run.deltas.size()) != run.frames))
      throw std::runtime_error("frame count does not match the frame lengths");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    for (float d : run.deltas)
      if (!(d > 0 && d < 1)) throw std::runtime_error("a frame length is out of range");
    run.report = j.at("end").at("report").get<std::string>();
    run.save = j.at("end").at("save").get<std::map<std::string, std::string>>();
  } catch (const std::exception& e) {
    error = file.string() + " is damaged: " + e.what();
    return std::nullopt;
  }
  return run;
}

// Checks frame count, then report, then save, and stops at the first mismatch, because a run of
// another length would usually differ in the rest as well.
std::string Compare(const ReplayRun& recorded, int frames, const std::string& report,
                    const std::map<std::string, std::string>& save) {
  if (frames != recorded.frames)
    return "the run ended after " + std::to_string(frames) + " frames, the recording after " +
           std::to_string(recorded.frames);
  if (report != recorded.report) {
    // Name the first line that differs.
    std::istringstream a(recorded.report), b(report);
    std::string la, lb;
    for (int n = 1;; ++n) {
      bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
      if (!ga && !gb) break;
      if (!ga) la = "(nothing)";
      if (!gb) lb = "(nothing)";
      if (la != lb) return "report line " + std::to_string(n) + " is \"" + lb + "\", recorded \"" + la + "\"";
    }
  }
  for (auto& [k, v] : recorded.save) {
    auto it = save.find(k);
    if (it == save.end()) return "the save lacks " + k + " (recorded " + v + ")";
    if (it->second != v) return "the save holds " + k + " = " + it->second + ", recorded " + v;
  }
  // The loop above finds missing and changed keys; this one finds keys that only the replay has.
  for (auto& [k, v] : save)
    if (!recorded.save.count(k)) return "the save holds " + k + " = " + v + ", not in the recording";
  return {};
}

// Call this before the first frame of Run, so that the stored lengths and event frames count from
// the start. frame_ begins at -1 because the input hook raises it before use, which makes the
// first frame 0.
void Recorder::Begin(Engine& engine, ReplayRun& run) {
  run_ = &run;
  engine_ = &engine;
  frame_ = -1;
  WallClock::StartRun(run.startMillis);
  engine.SetFrameDeltaFilter([this](float dt) {
    run_->deltas.push_back(dt);
    WallClock::AdvanceRun(double(dt));
    return dt;
  });
  Input::SetFrameFilter([this](std::vector<PointerEvent>& events) {
    ++frame_;
    for (auto& e : events) run_->input.push_back({frame_, e});
  });
}

// Without a Begin, or when called again, this does nothing. The hooks are removed first because
// they use run_.
void Recorder::End() {
  if (!run_) return;
  Input::SetFrameFilter(nullptr);
  engine_->SetFrameDeltaFilter(nullptr);
  WallClock::Set(nullptr);
  // The count has to be taken before the list may be cleared below. Exact comparison is enough, as
  // headless frames carry this very constant.
  run_->frames = int(run_->deltas.size());
  bool fixed = true;
  for (float d : run_->deltas) fixed = fixed && d == kFrame;
  if (fixed) run_->deltas.clear();
  run_ = nullptr;
}

// Resets both positions, so one Player can play several runs in turn. The engine must not have run
// frames yet, since lengths are looked up by its own count.
void Player::Begin(Engine& engine, const ReplayRun& run) {
  run_ = &run;
  engine_ = &engine;
  frame_ = -1;
  next_ = 0;
  WallClock::StartRun(run.startMillis);
  engine.SetFrameDeltaFilter([this](float) {
    int f = engine_->framesRun();
    // Falls back to 1/60 s for a recording without lengths and for frames past its end.
    float dt = f < int(run_->deltas.size()) ? run_->deltas[size_t(f)] : kFrame;
    WallClock::AdvanceRun(double(dt));
    return dt;
  });
  Input::SetFrameFilter([this](std::vector<PointerEvent>& events) {
    ++frame_;
    // What the window or any script queued is dropped: the recording is the only input.
    events.clear();
    while (next_ < run_->input.size() && run_->input[next_].frame == frame_) events.push_back(run_->input[next_++].event);
  });
}

void Player::End() {
  if (!run_) return;
  Input::SetFrameFilter(nullptr);
  engine_->SetFrameDeltaFilter(nullptr);
  WallClock::Set(nullptr);
  run_ = nullptr;
}

}  // namespace sc::Replay
