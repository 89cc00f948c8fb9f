// soundgen --list SoundList.json --out <generated>/Sounds
// Writes one mono 16-bit WAV per listed name: effects into Effects/, musics into Musics/.
// Output depends only on the list, so builds are reproducible. Names are data (spaces and
// brackets are fine) but may not leave their folder. Bad entries are reported and skipped,
// and the run then fails so the list gets fixed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "Synth.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A fixed hash rather than std::hash, whose values may differ between standard libraries and would
// change the sounds. Reading bytes as unsigned keeps non-ASCII names independent of the sign of
// char.
uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Returns the reason as a phrase that main puts after "the name", or an empty string when the name
// is fine. The empty check must come first, since front and back need a character. Bytes from 0x80
// up pass, so UTF-8 names work, and the length limit counts bytes.
std::string BadName(const std::string& n) {
  if (n.empty()) return "is empty";
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return "contains a slash";
  if (n.find("..") != std::string::npos) return "contains \"..\"";
  if (n.front() == '.' || n.front() == ' ' || n.back() == ' ') return "starts with a dot or a space, or ends with a space";
  for (unsigned char c : n)
    if (c < 0x20 || c == 0x7F) return "contains a control character";
  if (n.size() > 120) return "is longer than 120 characters";
  return "";
}

// Writes beside the target and then renames, so a failed write leaves an earlier WAV untouched. A
// leftover .tmp file is removed by the sweep at the end of main.
bool WriteAtomically(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::path tmp = file;
  tmp += ".tmp";
  {
    // The inner scope closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path listPath, outDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--list") listPath = argv[i + 1];
    else if (a == "--out") outDir = argv[i + 1];
  }
  if (listPath.empty() || outDir.empty()) {
    std::cerr << "usage: soundgen --list SoundList.json --out DIR\n";
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  json list;
  try {
    std::ifstream in(listPath);
    if (!in) throw std::runtime_error("cannot open the file");
    list = json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << "soundgen: " << listPath.string() << ": " << e.what() << "\n";
    return 1;
  }
  int errors = 0, written = 0;
  size_t bytesTotal = 0;
  // Each folder is handled completely, sweep included, before the next. The sweep trusts names, so
  // a file stays only if this run accepted its name.
  for (const auto& [key, folder] : {std::pair{"effects", "Effects"}, std::pair{"musics", "Musics"}}) {
    fs::path dir = outDir / folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      std::cerr << "soundgen: cannot create " << dir.string() << ": " << ec.message() << "\n";
      return 1;
    }
    // A missing key counts as an empty list, so the sweep then removes all WAVs of that folder.
    // The conditional yields a copy, which the reference keeps alive.
    const json& entries = list.contains(key) ? list[key] : json::array();
    if (!entries.is_array()) {
      std::cerr << "soundgen: \"" << key << "\" must be a list\n";
      ++errors;
      // Skips the sweep too, so existing sounds stay when the list has the wrong type.
      continue;
    }
    // Fresh for each folder: an effect and a music may share a name.
    std::set<std::string> names;
    for (size_t i = 0; i < entries.size(); ++i) {
      const json& e = entries[i];
      std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
        std::cerr << "soundgen: " << where << ": needs a \"name\" string\n";
        ++errors;
        continue;
      }
      const std::string name = e["name"];
      where += " \"" + name + "\"";
      if (std::string why = BadName(name); !why.empty()) {
        std::cerr << "soundgen: " << where << ": the name " << why << "; skipped\n";
        ++errors;
        continue;
      }
      // The name is recorded before synthesis, so an entry that then fails keeps its earlier WAV
      // through the sweep.
      if (!names.insert(name).second) {
        std::cerr << "soundgen: " << where << ": listed twice; skipped\n";
        ++errors;
        continue;
      }
      try {
        // Works on a copy because the list is read through a const reference.
        json entry = e;
        if (std::string(key) == "musics" && !entry.contains("voice")) entry["voice"] = "music";
        // The name gives each sound its own noise, independent of its position in the list. An
        // absent or zero seed leaves the name's hash unchanged; another value picks a variation.
        uint64_t seed = Fnv1a(name) ^ (uint64_t(entry.value("seed", 0)) * 0x9E3779B97F4A7C15ull);
        auto bytes = soundgen::WavBytes(soundgen::ToPcm16(soundgen::Synthesise(entry, seed)), soundgen::kRate);
        if (!WriteAtomically(dir / (name + ".wav"), bytes)) {
          std::cerr << "soundgen: " << where << ": cannot write " << (dir / (name + ".wav")).string() << "\n";
          ++errors;
          continue;
        }
        bytesTotal += bytes.size();
        ++written;
      } catch (const std::exception& ex) {
        // One bad entry costs only itself: the message names it and the loop goes on.
        std::cerr << "soundgen: " << where << ": " << ex.what() << "; skipped\n";
        ++errors;
      }
    }
    // Names dropped from the list must not linger as sounds the game could still load.
    for (const auto& f : fs::directory_iterator(dir, ec)) {
      const fs::path& p = f.path();
      std::string file = p.filename().string();
      // Cutting 4 characters removes ".wav" and gives back the listed name, which may itself
      // contain dots.
      if (p.extension() == ".wav" && !names.count(file.substr(0, file.size() - 4))) fs::remove(p, ec);
      if (p.extension() == ".tmp") fs::remove(p, ec);
    }
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::cout << "soundgen: " << written << " sounds, " << bytesTotal / 1024 << " KiB in " << ms << " ms";
  if (errors) std::cout << ", " << errors << " entries refused";
  std::cout << "\n";
  // Any refused entry fails the run, even though the good sounds have been written.
  return errors ? 1 : 0;
}
