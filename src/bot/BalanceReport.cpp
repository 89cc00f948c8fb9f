/*
 * Measures the game's balance by having bots play it in headless child processes and summing up
 * what they print. RunBalance makes one Job for each difficulty and seed, starts a limited number
 * at a time with StartJob and reads their pipes in a poll loop. TakeLines cuts that output into
 * lines and ParseBotLine turns the matching ones into attempt reports. Once the children have
 * ended, Aggregate adds the attempts up into rows, from which the CSV, the Markdown table and the
 * chart are made. Each child has a data folder of its own inside a temporary work folder, which is
 * removed before the results are written.
 */
#include "bot/BalanceReport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

// The chart's labels have a rasteriser of their own, whatever the UI draws text with.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

// POSIX leaves this declaration to the program; it passes the parent's environment on to the
// children.
extern char** environ;

namespace Oxvale {

namespace {

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// One child process: what it plays, its pipe and what it has reported so far. fd is -1 before the
// start and again once the pipe is closed, which is how RunBalance knows to drop the job from its
// active list.
struct Job {
  std::string difficulty;
  uint64_t seed = 0;
  std::filesystem::path dataDir;
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // output not yet cut into lines
  std::vector<BotLevelReport> attempts;
  // The latest line starting with "bot", shown as a hint when the run ends badly.
  std::string lastLine;
  int exitCode = -1;
};

// On success the caller owns job.fd, which it must close, and job.pid, which it must wait for. On
// failure no pipe end stays open.
bool StartJob(Job& job, const sc::CommandLine& cl, const std::string& self, int maxAttempts) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // The child is this same program in bot mode. The limit of 3 losses has to agree with the factor
  // 3 behind maxAttempts and with the "three attempts" in the Markdown text.
  std::vector<std::string> args = {self,
                                   "--headless",
                                   "--bot",
                                   "--levels",
                                   std::to_string(maxAttempts),
                                   "--bot-until-level",
                                   std::to_string(cl.balanceLevels),
                                   "--bot-max-losses",
                                   "3",
                                   "--bot-difficulty",
                                   job.difficulty,
                                   "--seed",
                                   std::to_string(job.seed),
                                   "--data-dir",
                                   job.dataDir.string(),
                                   "--content",
                                   cl.engine.contentDir.string(),
                                   "--generated",
                                   cl.engine.generatedDir.string()};
  // These pointers lead into the strings of args, so args must not change before the spawn; the
  // list must end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  // Errors of the children are dropped, as they would break up the progress bar the parent draws
  // on stderr.
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Runs after the dup2, so the child keeps the pipe only as its stdout.
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  int rc = posix_spawn(&job.pid, self.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its write end, otherwise read would never report the end of the output
  // after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  job.fd = fds[0];
  return true;
}

// Without flush, text after the last newline waits in pending for the next read: "bot a\nbot b"
// yields "bot a" and keeps "bot b". With flush that rest counts as a line too, which catches
// output that ended without a newline.
void TakeLines(Job& job, bool flush) {
  size_t pos;
  while ((pos = job.pending.find('\n')) != std::string::npos || (flush && !job.pending.empty())) {
    std::string line = pos == std::string::npos ? job.pending : job.pending.substr(0, pos);
    job.pending.erase(0, pos == std::string::npos ? job.pending.size() : pos + 1);
    BotLevelReport r;
    if (ParseBotLine(line, r)) job.attempts.push_back(r);
    if (line.rfind("bot", 0) == 0) job.lastLine = line;
  }
}

void Progress(bool tty, int done, int total, int attempts, double seconds) {
  if (tty) {
    const int width = 30;
    // Integer division rounds down, so 7 of 60 runs fill 7 * 30 / 60 = 3 cells, and the bar is
    // full only when all are done. With no runs at all it is shown full.
    int filled = total ? done * width / total : width;
    std::string bar(size_t(filled), '#');
    bar += std::string(size_t(width - filled), '-');
    // The carriage return goes back to the start of the line, so each call overwrites the last;
    // only the final one ends the line.
    std::fprintf(stderr, "\r[%s] %d/%d runs, %d attempts, %.0f s ", bar.c_str(), done, total, attempts, seconds);
    if (done == total) std::fprintf(stderr, "\n");
  } else {
    std::fprintf(stderr, "balance: %d/%d runs done, %d attempts, %.0f s\n", done, total, attempts, seconds);
  }
  std::fflush(stderr);
}

// ---- the chart ------------------------------------------------------------------------------

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  // Four bytes a pixel, all 255, so the picture starts as opaque white.
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_ * 4), 255) {}
  // Pixels outside the picture are skipped, so shapes may hang over the edge. The alpha byte is
  // left alone and stays opaque.
  void Blend(int x, int y, const uint8_t c[3], float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    a = std::min(a, 1.0f);
    uint8_t* p = &px[size_t((y * w + x) * 4)];
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(p[k] * (1 - a) + c[k] * a));
  }
  void Rect(int x0, int y0, int x1, int y1, const uint8_t c[3]) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Blend(x, y, c, 1);
  }
  // An anti-aliased thick segment, by distance to the segment.
  void Line(float x0, float y0, float x1, float y1, float thick, const uint8_t c[3]) {
    int minX = int(std::floor(std::min(x0, x1) - thick)), maxX = int(std::ceil(std::max(x0, x1) + thick));
    int minY = int(std::floor(std::min(y0, y1) - thick)), maxY = int(std::ceil(std::max(y0, y1) + thick));
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x) {
        // The nearest point on the segment, as a share of its length; the clamp gives round ends.
        // A segment of zero length counts as a point, which Dot relies on.
        float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0;
        float ex = x0 + t * dx - x, ey = y0 + t * dy - y;
        // Coverage falls from 1 to 0 over one pixel at the rim. At thickness 3, a distance of 1
        // gives 1, 1.5 gives 0.5 and 2 gives 0; larger values are capped in Blend.
        Blend(x, y, c, thick * 0.5f + 0.5f - std::sqrt(ex * ex + ey * ey));
      }
  }
  void Dot(float cx, float cy, float r, const uint8_t c[3]) { Line(cx, cy, cx, cy, r * 2, c); }
};

// info keeps pointing into data, so data must stay in place as long as the font is used, and a
// copy of this object would refer to the original's bytes. While ok is false, Width returns 0 and
// Draw does nothing.
struct ChartFont {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
  ChartFont() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"}) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      data.assign(std::istreambuf_iterator<char>(in), {});
      ok = stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
      if (ok) return;
    }
    sc::Log::Warning("balance: no DejaVu font found; the chart has no labels");
  }
  float Width(const std::string& s, float size) const {
    if (!ok) return 0;
    float scale = stbtt_ScaleForPixelHeight(&info, size), x = 0;
    // unsigned char keeps bytes above 127 from turning into negative code points.
    for (unsigned char ch : s) {
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
      x += adv * scale;
    }
    return x;
  }
  // Draws ASCII text with its baseline at y; `align` 0 left, 0.5 centre, 1 right.
  void Draw(Canvas& cv, const std::string& s, float x, float y, float size, const uint8_t c[3], float align = 0) const {
    if (!ok) return;
    float scale = stbtt_ScaleForPixelHeight(&info, size);
    // Text 40 pixels wide moves left by 20 when centred and by 40 when right-aligned. This holds
    // because Width adds up the same advances as the loop below.
    x -= Width(s, size) * align;
    for (unsigned char ch : s) {
      int w = 0, h = 0, ox = 0, oy = 0;
      // ox and oy place the bitmap relative to the pen on the baseline. The pen itself keeps its
      // fraction and is cut to whole pixels only for drawing, so rounding errors do not add up
      // along the text.
      unsigned char* bmp = stbtt_GetCodepointBitmap(&info, scale, scale, ch, &w, &h, &ox, &oy);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) cv.Blend(int(x) + ox + i, int(y) + oy + j, c, bmp[j * w + i] / 255.0f);
      stbtt_FreeBitmap(bmp, nullptr);
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
      x += adv * scale;
    }
  }
};

}  // namespace

bool ParseBotLine(const std::string& line, BotLevelReport& out) {
  static const std::regex re(
      R"(^bot level (\d+) \(attempt (\d+)\): (won|lost)( \(time limit\))?, time ([0-9.]+) s, discovered (\d+), cast (\d+), killed (\d+), coins (-?\d+)(, spells (\d+))?$)");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return false;
  out = BotLevelReport{};
  out.level = std::stoi(m[1]);
  out.attempt = std::stoi(m[2]);
  out.won = m[3] == "won";
  out.timedOut = m[4].matched;
  out.time = std::stof(m[5]);
  out.discovered = std::stoi(m[6]);
  out.cast = std::stoi(m[7]);
  out.killed = std::stoi(m[8]);
  out.coins = std::stoi(m[9]);
  // Group 11 lies inside the optional group 10, so it may be unmatched, and stoi would throw on
  // the empty text.
  out.spells = m[11].matched ? std::stoi(m[11]) : 0;
  return true;
}

// Gives a row for each pair of difficulty and level, in that order, even when no run got there.
// Counts are kept per run and per attempt: a run that loses level 2 twice and then wins it adds 1
// to runs, 1 to won, 3 to attempts and 1 to wonAttempts.
std::vector<BalanceRow> Aggregate(const std::map<std::string, std::vector<std::vector<BotLevelReport>>>& runs,
                                  const std::vector<std::string>& difficulties, int levels) {
  std::vector<BalanceRow> rows;
  for (const auto& d : difficulties) {
    for (int level = 1; level <= levels; ++level) {
      BalanceRow row;
      row.difficulty = d;
      row.level = level;
      auto it = runs.find(d);
      if (it != runs.end()) {
        for (const auto& run : it->second) {
          bool played = false, won = false;
          for (const auto& a : run) {
            if (a.level != level) continue;
            played = true;
            won = won || a.won;
            ++row.attempts;
            row.wonAttempts += a.won ? 1 : 0;
            row.time += a.time;
            row.kills += a.killed;
            row.coins += a.coins;
            row.casts += a.cast;
            row.spells += a.spells;
          }
          row.runs += played ? 1 : 0;
          row.won += won ? 1 : 0;
        }
      }
      rows.push_back(row);
    }
  }
  return rows;
}

std::string FormatCsv(const std::vector<BalanceRow>& rows) {
  std::ostringstream o;
  o << "difficulty,level,runs,won,win_rate,attempts,attempts_per_run,time_s,kills,coins,casts,spells\n";
  for (const auto& r : rows) {
    // The fields hold sums over attempts, and n turns them into averages. For a level nobody
    // reached the sums are 0, so dividing by 1 prints zeros instead of dividing by zero.
    const double n = r.attempts ? r.attempts : 1;
    o << r.difficulty << ',' << r.level << ',' << r.runs << ',' << r.won << ',' << Fixed(r.winRate(), 3) << ','
      << r.attempts << ',' << Fixed(r.runs ? double(r.attempts) / r.runs : 0, 2) << ',' << Fixed(r.time / n, 2) << ','
      << Fixed(r.kills / n, 2) << ',' << Fixed(r.coins / n, 1) << ',' << Fixed(r.casts / n, 2) << ','
      << Fixed(r.spells / n, 2) << '\n';
  }
  return o.str();
}

std::string FormatMarkdown(const std::vector<BalanceRow>& rows, int seeds) {
  std::ostringstream o;
  o << "# Balance report\n\n";
  o << "The play bot played each difficulty on " << seeds
    << " seeds, from level 1 on, up to three attempts a level. Per level: runs that reached it, runs that won it, the "
       "share of attempts won, and per attempt the game time, kills, coins, casts and distinct spells.\n\n";
  o << "| difficulty | level | reached | won | win rate | attempts / run | time (s) | kills | coins | casts | spells |\n";
  o << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const auto& r : rows) {
    const double n = r.attempts ? r.attempts : 1;
    // Levels no run reached show dashes, so they do not read as a win rate of zero; skipping them
    // also keeps the division by r.runs below from meeting a zero.
    if (!r.runs) {
      o << "| " << r.difficulty << " | " << r.level << " | 0 | 0 | - | - | - | - | - | - | - |\n";
      continue;
    }
    o << "| " << r.difficulty << " | " << r.level << " | " << r.runs << " | " << r.won << " | "
      << Fixed(100 * r.winRate(), 0) << " % | " << Fixed(double(r.attempts) / r.runs, 2) << " | " << Fixed(r.time / n, 1)
      << " | " << Fixed(r.kills / n, 1) << " | " << Fixed(r.coins / n, 0) << " | " << Fixed(r.casts / n, 1) << " | "
      << Fixed(r.spells / n, 1) << " |\n";
  }
  return o.str();
}

bool DrawBalanceChart(const std::vector<BalanceRow>& rows, const std::vector<std::string>& difficulties, int levels,
                      const std::filesystem::path& png) {
  // Loaded on the first chart only; without a font the chart is still drawn, just with no text.
  static const ChartFont font;
  const int W = 1000, H = 560, left = 80, right = 180, top = 60, bottom = 70;
  Canvas cv(W, H);
  const uint8_t ink[3] = {40, 40, 48}, grid[3] = {222, 222, 230}, axis[3] = {120, 120, 130};
  const uint8_t colours[][3] = {{46, 160, 67}, {230, 140, 20}, {210, 40, 50}, {60, 90, 200}, {140, 60, 170}};
  const float pw = float(W - left - right), ph = float(H - top - bottom);
  // Level 1 sits on the left edge of the plot and the last level on the right: with 5 levels,
  // level 2 is at 80 + 740 * 1 / 4 = 265. A single level is centred, which also avoids dividing by
  // zero.
  auto X = [&](int level) { return left + (levels > 1 ? pw * float(level - 1) / float(levels - 1) : pw * 0.5f); };
  // Picture rows count downwards, so a higher rate gives a smaller y: 0.25 lands at 60 + 430 *
  // 0.75 = 382.5.
  auto Y = [&](double rate) { return float(top + ph * (1.0 - rate)); };
  for (int k = 0; k <= 4; ++k) {
    float y = Y(k * 0.25);
    cv.Line(float(left), y, float(W - right), y, 1, grid);
    font.Draw(cv, std::to_string(k * 25) + " %", float(left - 10), y + 5, 15, ink, 1);
  }
  for (int level = 1; level <= levels; ++level) {
    float x = X(level);
    cv.Line(x, float(top), x, float(H - bottom), 1, grid);
    font.Draw(cv, std::to_string(level), x, float(H - bottom + 22), 15, ink, 0.5f);
  }
  cv.Line(float(left), float(top), float(left), float(H - bottom), 2, axis);
  cv.Line(float(left), float(H - bottom), float(W - right), float(H - bottom), 2, axis);
  font.Draw(cv, "Win rate per level (share of attempts won by the bot)", float(W) * 0.5f - 60, 36, 20, ink, 0.5f);
  font.Draw(cv, "level", left + pw * 0.5f, float(H - 18), 16, ink, 0.5f);
  for (size_t d = 0; d < difficulties.size(); ++d) {
    // The colours repeat from the sixth difficulty on.
    const uint8_t* c = colours[d % 5];
    bool have = false;
    float px = 0, py = 0;
    for (const auto& r : rows) {
      if (r.difficulty != difficulties[d]) continue;
      if (!r.attempts) {
        have = false;  // not reached: a gap, not a zero
        continue;
      }
      float x = X(r.level), y = Y(r.winRate());
      // Joins neighbouring points, which needs the rows of a difficulty in rising level order, as
      // Aggregate makes them.
      if (have) cv.Line(px, py, x, y, 3, c);
      cv.Dot(x, y, 4, c);
      px = x, py = y, have = true;
    }
    // The legend stands in the right margin, one entry every 28 pixels: the second is at 60 + 20 +
    // 28 = 108.
    float ly = float(top + 20 + 28 * int(d));
    cv.Line(float(W - right + 20), ly - 5, float(W - right + 50), ly - 5, 3, c);
    font.Draw(cv, difficulties[d], float(W - right + 58), ly, 16, ink);
  }
  sc::Image img;
  img.width = W;
  img.height = H;
  // Takes the pixels out of cv, so nothing may be drawn after this.
  img.rgba = std::move(cv.px);
  return sc::Renderer::WritePng(png.string(), img);
}

// Returns 2 when a folder cannot be made, 1 when at least one run could not be started, and
// otherwise 0. Bad exit codes of the children and a chart that could not be written are only
// printed.
int RunBalance(const sc::CommandLine& cl, const std::string& self) {
  const std::vector<std::string> difficulties = {"normal", "hard", "extreme"};
  const std::filesystem::path out = cl.balanceDir;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "balance: cannot make the folder %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 2;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "sealcast-balance-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "balance: cannot make a work folder\n");
    return 2;
  }
  const std::filesystem::path work = tmpl;
  std::vector<Job> jobs;
  for (const auto& d : difficulties)
    for (int s = 1; s <= cl.balanceSeeds; ++s) {
      Job j;
      j.difficulty = d;
      j.seed = uint64_t(s);
      j.dataDir = work / (d + "-" + std::to_string(s));
      jobs.push_back(std::move(j));
    }
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  const int parallel = cl.jobs > 0 ? cl.jobs : std::max(1, int(std::thread::hardware_concurrency()));
  const int maxAttempts = cl.balanceLevels * 3;  // three attempts a level at most
  const bool tty = isatty(STDERR_FILENO);
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  size_t next = 0;
  int running = 0, done = 0, played = 0, failedToStart = 0;
  // Points into jobs, which is complete by now; adding to jobs later could move its elements and
  // leave these pointers dangling.
  std::vector<Job*> active;
  Progress(tty, 0, int(jobs.size()), 0, 0);
  // Failed starts count towards the end as well, otherwise the loop would wait for runs that never
  // existed.
  while (done + failedToStart < int(jobs.size())) {
    while (running < parallel && next < jobs.size()) {
      Job& j = jobs[next++];
      if (StartJob(j, cl, self, maxAttempts)) {
        ++running;
        active.push_back(&j);
      } else {
        ++failedToStart;
        std::fprintf(stderr, "balance: cannot start a run (%s, seed %llu)\n", j.difficulty.c_str(),
                     static_cast<unsigned long long>(j.seed));
      }
    }
    // Happens when the last starts all failed; poll would have nothing to watch, and the loop
    // condition then ends the loop.
    if (active.empty()) continue;
    std::vector<pollfd> fds;
    for (Job* j : active) fds.push_back({j->fd, POLLIN, 0});
    // An interrupted poll is simply tried again. After a timeout no revents are set, so the loop
    // below passes over each entry.
    if (poll(fds.data(), fds.size(), 500) < 0) continue;
    // fds[i] belongs to active[i], so active must keep its order until this loop is over; finished
    // jobs are taken out afterwards.
    for (size_t i = 0; i < fds.size(); ++i) {
      // A hang-up can arrive while output is still in the pipe, so the job goes on being read
      // until read returns nothing more.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Job* j = active[i];
      char buf[4096];
      ssize_t n = read(j->fd, buf, sizeof buf);
      if (n > 0) {
        j->pending.append(buf, size_t(n));
        size_t before = j->attempts.size();
        TakeLines(*j, false);
        played += int(j->attempts.size() - before);
        // At most 4096 bytes are taken per turn; the next poll reports the rest, so one talkative
        // run does not hold up the others.
        continue;
      }
      // The output has ended, so an unfinished last line is taken now.
      TakeLines(*j, true);
      close(j->fd);
      j->fd = -1;
      int status = 0;
      // Collects the exit status and removes the ended child from the process table; it may block
      // briefly if the child closed its output before exiting.
      waitpid(j->pid, &status, 0);
      // A child ended by a signal gets 128 plus the signal number, as shells report it: signal 9
      // gives 137.
      j->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      if (j->exitCode >= 2)
        std::fprintf(stderr, "%sbalance: the run %s seed %llu ended with code %d (%s)\n", tty ? "\n" : "",
                     j->difficulty.c_str(), static_cast<unsigned long long>(j->seed), j->exitCode, j->lastLine.c_str());
      --running;
      ++done;
      Progress(tty, done, int(jobs.size()), played, elapsed());
    }
    active.erase(std::remove_if(active.begin(), active.end(), [](Job* j) { return j->fd < 0; }), active.end());
  }
  // With ec passed in, a failed removal raises no exception and the reports are still written.
  std::filesystem::remove_all(work, ec);

  std::map<std::string, std::vector<std::vector<BotLevelReport>>> runs;
  // A run that printed no attempts adds an empty list, which Aggregate counts as not having
  // reached any level.
  for (auto& j : jobs) runs[j.difficulty].push_back(j.attempts);
  auto rows = Aggregate(runs, difficulties, cl.balanceLevels);
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // path is printed.
  std::ofstream(out / "balance.csv") << FormatCsv(rows);
  std::ofstream(out / "balance.md") << FormatMarkdown(rows, cl.balanceSeeds);
  bool chart = DrawBalanceChart(rows, difficulties, cl.balanceLevels, out / "balance.png");
  std::printf("balance: %d runs, %d attempts in %.0f s; wrote %s, %s%s\n", done, played, elapsed(),
              (out / "balance.csv").string().c_str(), (out / "balance.md").string().c_str(),
              chart ? (", " + (out / "balance.png").string()).c_str() : " (no chart: the PNG could not be written)");
  return failedToStart ? 1 : 0;
}

}  // namespace Oxvale
