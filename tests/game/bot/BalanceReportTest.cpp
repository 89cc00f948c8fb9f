// The balance report's reading of bot lines, its table and its chart.
#include <gtest/gtest.h>

#include <filesystem>

#include "bot/BalanceReport.h"
#include "engine/render/Renderer.h"

namespace Oxvale::test {

// A level line must start with "bot level" and carry its fields through the coins. The summary, a
// line cut off after "discovered 2" and a line behind an "[info]" prefix are all refused. The
// spell count alone may be absent, and then reads as 0.
TEST(BalanceReport, ReadsTheBotsLevelLinesAndNothingElse) {
  struct Case {
    const char* line;
    bool level;
    int lvl, attempt;
    bool won, timedOut;
    int killed, coins, spells;
  };
  const Case cases[] = {
      {"bot level 3 (attempt 5): won, time 21.50 s, discovered 1, cast 7, killed 9, coins 2250, spells 3", true, 3, 5,
       true, false, 9, 2250, 3},
      {"bot level 12 (attempt 40): lost (time limit), time 240.02 s, discovered 0, cast 30, killed 2, coins 0, spells 4",
       true, 12, 40, false, true, 2, 0, 4},
      // A line of a build from before the spell count.
      {"bot level 2 (attempt 2): lost, time 16.58 s, discovered 2, cast 5, killed 7, coins 1750", true, 2, 2, false,
       false, 7, 1750, 0},
      {"bot summary: played 2 of 2, won 1, lost 1 (0 on time), time 29.60 s", false, 0, 0, false, false, 0, 0, 0},
      {"bot level 2 (attempt 2): lost, time 16.58 s, discovered 2", false, 0, 0, false, false, 0, 0, 0},
      {"[info] bot level 1 (attempt 1): won, time 1.00 s, discovered 0, cast 0, killed 0, coins 0", false, 0, 0, false,
       false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh report for each line, so a field the line lacks keeps its default instead of a value
    // read from the line before.
    BotLevelReport r;
    ASSERT_EQ(ParseBotLine(c.line, r), c.level);
    if (!c.level) continue;
    EXPECT_EQ(r.level, c.lvl);
    EXPECT_EQ(r.attempt, c.attempt);
    EXPECT_EQ(r.won, c.won);
    EXPECT_EQ(r.timedOut, c.timedOut);
    EXPECT_EQ(r.killed, c.killed);
    EXPECT_EQ(r.coins, c.coins);
    EXPECT_EQ(r.spells, c.spells);
  }
  // The bot's own formatting reads back.
  BotLevelReport w;
  // 12.5 survives the trip through two-decimal text without loss, so the comparison after reading
  // back tests the parsing and not rounding.
  w.level = 7, w.attempt = 9, w.won = true, w.time = 12.5f, w.cast = 4, w.killed = 6, w.coins = 900, w.spells = 2;
  BotLevelReport back;
  ASSERT_TRUE(ParseBotLine(PlayBot::FormatLine(w), back));
  EXPECT_EQ(back.level, 7);
  EXPECT_EQ(back.spells, 2);
  EXPECT_FLOAT_EQ(back.time, 12.5f);
}

TEST(BalanceReport, AggregatesRunsPerLevelAndLeavesUnreachedLevelsEmpty) {
  // Cast, coins and spells are the same in every attempt, so their averages must come out as 2,
  // 100 and 1 whatever the grouping. Time and kills vary and show whether the right attempts were
  // added up.
  auto A = [](int level, bool won, float time, int kills) {
    BotLevelReport r;
    r.level = level, r.won = won, r.time = time, r.killed = kills, r.cast = 2, r.coins = 100, r.spells = 1;
    return r;
  };
  // Run 1 wins level 1 then loses level 2 three times; run 2 wins both at the first attempt.
  std::map<std::string, std::vector<std::vector<BotLevelReport>>> runs;
  // The outer list holds runs, the inner one the attempts of a run in playing order.
  runs["normal"] = {{A(1, true, 10, 5), A(2, false, 4, 1), A(2, false, 6, 1), A(2, false, 8, 1)},
                    {A(1, true, 12, 5), A(2, true, 20, 9)}};
  runs["hard"] = {{A(1, false, 5, 2), A(1, false, 5, 2), A(1, false, 5, 2)}};
  // Rows come difficulty by difficulty in the order given here, each with levels 1 to 3: row index
  // = difficulty index * 3 + level - 1. So rows[1] is normal level 2 and rows[3] is hard level 1.
  auto rows = Aggregate(runs, {"normal", "hard"}, 3);
  ASSERT_EQ(rows.size(), 6u);
  const BalanceRow& n2 = rows[1];
  EXPECT_EQ(n2.level, 2);
  EXPECT_EQ(n2.runs, 2);
  EXPECT_EQ(n2.won, 1);
  EXPECT_EQ(n2.attempts, 4);
  // One win in four attempts (three in run 1, one in run 2), not one win in two runs.
  EXPECT_DOUBLE_EQ(n2.winRate(), 0.25);
  // The row keeps the sum, 4 + 6 + 8 + 20; the division by attempts shows up in the formatted
  // text, 38 / 4 = 9.50.
  EXPECT_DOUBLE_EQ(n2.time, 38);
  EXPECT_EQ(rows[2].runs, 0);  // level 3 never reached
  EXPECT_EQ(rows[3].difficulty, "hard");
  EXPECT_EQ(rows[3].won, 0);
  EXPECT_EQ(rows[3].attempts, 3);

  const std::string csv = FormatCsv(rows);
  // After the win rate and the 4 attempts come 4 / 2 = 2.00 attempts per run, then averages per
  // attempt; the kills are (1 + 1 + 1 + 9) / 4 = 3.00.
  EXPECT_NE(csv.find("normal,2,2,1,0.250,4,2.00,9.50,3.00,100.0,2.00,1.00\n"), std::string::npos) << csv;
  const std::string md = FormatMarkdown(rows, 2);
  EXPECT_NE(md.find("| normal | 2 | 2 | 1 | 25 % | 2.00 | 9.5 |"), std::string::npos) << md;
  // A level without runs has no rate to compute, so its cell is a dash rather than 0 %.
  EXPECT_NE(md.find("| normal | 3 | 0 | 0 | - |"), std::string::npos) << md;

  // The chart shows a line per difficulty in its own colour.
  const auto png = std::filesystem::path(::testing::TempDir()) / "sealcast-balance-chart.png";
  ASSERT_TRUE(DrawBalanceChart(rows, {"normal", "hard"}, 3, png));
  sc::Image img;
  ASSERT_TRUE(sc::Renderer::ReadPng(png.string(), img));
  EXPECT_EQ(img.width, 1000);
  int green = 0, orange = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      sc::Color c = img.At(x, y);
      // Each comparison adds 0 or 1. The two ranges cannot overlap, since one needs red below 0.3
      // and the other above 0.8.
      green += c.g > 0.55f && c.r < 0.3f && c.b < 0.35f;
      orange += c.r > 0.8f && c.g > 0.45f && c.g < 0.65f && c.b < 0.2f;
    }
  EXPECT_GT(green, 200);
  EXPECT_GT(orange, 50);
}

}  // namespace Oxvale::test
