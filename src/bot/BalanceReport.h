#pragma once
// The balance report: the play bot plays levels 1 to N on every difficulty and a set of seeds,
// each run in its own headless process (in parallel), and the results are written as a table
// (CSV and Markdown) and a chart of the win rate per level, one line per difficulty.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "bot/PlayBot.h"

namespace Oxvale {

// One level attempt as a bot run reported it, or nothing when `line` is not a level line.
bool ParseBotLine(const std::string& line, BotLevelReport& out);

struct BalanceRow {
  std::string difficulty;
  int level = 0;
  int runs = 0;       // runs that played the level
  int won = 0;        // runs that won it
  int attempts = 0;
  int wonAttempts = 0;
  double time = 0, kills = 0, coins = 0, casts = 0, spells = 0;  // sums over attempts
  double winRate() const { return attempts ? double(wonAttempts) / attempts : 0; }
};

// Rows by difficulty then level, from each run's attempts (runs keyed by difficulty).
std::vector<BalanceRow> Aggregate(const std::map<std::string, std::vector<std::vector<BotLevelReport>>>& runs,
                                  const std::vector<std::string>& difficulties, int levels);
std::string FormatCsv(const std::vector<BalanceRow>& rows);
std::string FormatMarkdown(const std::vector<BalanceRow>& rows, int seeds);
// Draws the win rate per level, one line per difficulty, into a PNG. False when it cannot.
bool DrawBalanceChart(const std::vector<BalanceRow>& rows, const std::vector<std::string>& difficulties, int levels,
                      const std::filesystem::path& png);

// Runs the whole report (the program `self` started once per difficulty and seed). Exit code.
int RunBalance(const sc::CommandLine& cl, const std::string& self);

}  // namespace Oxvale
