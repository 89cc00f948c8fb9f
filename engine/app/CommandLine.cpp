/*
 * Binds each option to a field or a local with CLI11, parses argv, then settles the values that
 * depend on several options, on the environment or on build defaults. A returned CommandLine comes
 * with exit code 0. An empty result means the program should exit: with CLI11's own code after
 * help, or with 2 after a bad command line.
 */
#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <cstdio>
#include <cstdlib>

#ifndef SC_DEVELOPMENT_DEFAULT
// A build that defines this as nonzero is a development build without --dev, and no option turns
// that off again.
#define SC_DEVELOPMENT_DEFAULT 0
#endif

namespace sc {

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& exitCode) {
  CommandLine cl;
  CLI::App app{"Sealcast: draw patterns, cast spells, clear the waves."};
  std::string dataDir, content, generated;
  std::string seedText;
  bool dev = false;
  app.add_flag("--headless", cl.engine.headless, "No window, no sound device; fixed 1/60 s frames");
  app.add_option("--frames", cl.frames, "Stop after this many frames (0: no limit)")->check(CLI::Range(0, std::numeric_limits<int>::max()));
  // Read as text: CLI11 would wrap "-1" or clamp an overflowing number into a valid seed.
  app.add_option("--seed", seedText, "Random seed (0 to 18446744073709551615)")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            // from_chars takes no minus sign for an unsigned type and reports overflow, so "-1"
            // and "18446744073709551616" are both refused. Comparing `end` with the end of the
            // text refuses "12x", which would otherwise pass as 12.
            uint64_t s = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return "not a whole number from 0 to 18446744073709551615: " + v;
            return {};
          },
          "SEED"));
  app.add_flag("--dev", dev, "Development build: test-build services, verbose optional logs");
  app.add_option("--data-dir", dataDir, "Folder of the saved data (default ~/.local/share/sealcast)");
  app.add_option("--content", content, "Content folder");
  app.add_option("--generated", generated, "Generated-content folder");
  app.add_option("--screenshot", cl.engine.screenshotPath, "Write a PNG of the last frame to this file");
  app.add_flag("--bot", cl.bot, "Let the play bot play");
  app.add_option("--levels", cl.levels, "Levels the bot plays")->check(CLI::Range(1, 1000));
  // Range checks run only on a value that was given. The default 0 therefore still means no such
  // level, while typing 0 is an error; --bot-max-losses and --ultimate keep their defaults outside
  // the range in the same way.
  app.add_option("--bot-until-level", cl.botUntilLevel, "The bot stops once it has won this level")->check(CLI::Range(1, 1000));
  app.add_option("--bot-max-losses", cl.botMaxLosses, "The bot gives up when a level is lost this many times in a row")
      ->check(CLI::Range(1, 1000));
  app.add_option("--bot-difficulty", cl.botDifficulty, "Difficulty the bot chooses on the home screen")
      ->check(CLI::IsMember({"normal", "hard", "extreme"}));
  app.add_option("--balance", cl.balanceDir, "Play levels on every difficulty and seed with the bot; write a report here");
  app.add_option("--seeds", cl.balanceSeeds, "Seeds per difficulty of the balance report")->check(CLI::Range(1, 1000));
  app.add_option("--balance-levels", cl.balanceLevels, "Levels of the balance report")->check(CLI::Range(1, 200));
  app.add_option("--jobs", cl.jobs, "Parallel processes of the balance report")->check(CLI::Range(1, 256));
  app.add_flag("--check-content", cl.checkContent, "Load every template and data file, report errors, exit");
  app.add_option("--scene", cl.scene, "First scene");
  app.add_option("--ultimate", cl.ultimate, "Development: every level starts with this ultimate type (0-5) and a full gauge")
      ->check(CLI::Range(0, 5));
  app.add_flag("--cast-shots", cl.castShots,
               "Development: with --screenshot in a window, each cast is also shot at set moments after it starts");
  app.add_option("--wave-at", cl.waveAt,
                 "Development: each wave's enemies start this many metres in front of the caster and stand there")
      ->check(CLI::Range(1.0f, 40.0f));
  app.add_flag("--wave-walk", cl.waveWalk, "Development: with --wave-at, the placed enemies walk on to the caster");
  app.add_flag("--benchmark", cl.engine.benchmark, "No frame limiter");
  app.add_option("--record", cl.recordFile, "Record the run (seed, save, input) into this file");
  app.add_option("--replay", cl.replayFile, "Play a recorded run back (headless with --headless)");
  app.add_option("--width", cl.engine.windowWidth, "Window width")->check(CLI::Range(200, 4000));
  app.add_option("--height", cl.engine.windowHeight, "Window height")->check(CLI::Range(200, 4000));
  cl.engine.headless = false;
  // The help exceptions derive from ParseError, so they must be caught before it, or asking for
  // help would be reported as an error with code 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitCode = app.exit(e);
    return std::nullopt;
  } catch (const CLI::CallForAllHelp& e) {
    exitCode = app.exit(e);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    // One line and the usual exit code of a bad command line.
    // Control bytes of a hostile argument never reach the terminal; the message stays one line.
    std::string what = e.what();
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and turn UTF-8 text into question marks.
    for (char& c : what)
      if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "sealcast: %s (see --help)\n", what.c_str());
    exitCode = 2;
    return std::nullopt;
  }
  // A windowed run with --screenshot and no frame count would otherwise go on until the window
  // closes. It gets 3 frames; --frames 10 stays 10, and headless runs are left alone.
  if (!cl.engine.headless && !cl.engine.screenshotPath.empty() && cl.frames <= 0) cl.frames = 3;
  cl.engine.seed = 0;
  // The validator has already accepted the text as a whole number in range, so the result needs no
  // second check. Without --seed the seed stays 0.
  if (!seedText.empty()) std::from_chars(seedText.data(), seedText.data() + seedText.size(), cl.engine.seed);
  cl.engine.development = SC_DEVELOPMENT_DEFAULT || dev;
  // Must be read before the fallback below fills `dataDir`, after which it is never empty.
  cl.dataDirGiven = !dataDir.empty();
  if (!cl.recordFile.empty() && !cl.replayFile.empty()) {
    std::fprintf(stderr, "--record and --replay cannot be used together\n");
    exitCode = 2;
    return std::nullopt;
  }
  // A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/sealcast;
  // with neither variable the folder is relative to the working directory.
  if (dataDir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) dataDir = std::string(xdg) + "/sealcast";
    else if (home && *home) dataDir = std::string(home) + "/.local/share/sealcast";
    else dataDir = ".sealcast-data";
  }
  cl.engine.dataDir = dataDir;
  cl.engine.contentDir = content.empty() ? std::filesystem::path(SC_DEFAULT_CONTENT_DIR) : std::filesystem::path(content);
  cl.engine.generatedDir = generated.empty() ? std::filesystem::path(SC_DEFAULT_GENERATED_DIR) : std::filesystem::path(generated);
  exitCode = 0;
  return cl;
}

}  // namespace sc
