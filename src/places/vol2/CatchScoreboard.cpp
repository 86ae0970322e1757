/*
 * Formats the scoreboard's counts and keeps its runs. update rebases both counts whenever the
 * pacer reports a change, then builds number, label, gap, number, label from the counts since that
 * change. It reports a change only when these runs differ from the stored ones. textRuns turns the
 * stored runs into sized lines for the text rasterizer.
 */
#include "places/vol2/CatchScoreboard.h"

#include <cstdio>

namespace lum {
namespace {

// The count's figures are passed as the type the format names on every machine.
using ull = unsigned long long;

// A count below its base shows 0 instead of wrapping around.
std::uint64_t since(std::uint64_t count, std::uint64_t base) { return count >= base ? count - base : 0; }

}  // namespace

std::string countText(std::uint64_t n) {
  char text[48];
  if (n < 1000) {
    std::snprintf(text, sizeof text, "%llu", ull(n));
    return text;
  }
  if (n < 1000000) {
    // For example, 12,045 prints 12 and a zero-padded 045.
    std::snprintf(text, sizeof text, "%llu,%03llu", ull(n / 1000), ull(n % 1000));
    return text;
  }
  // Larger counts keep three figures, cut rather than rounded. 1,234,567 gives q = 1 and 1234567 /
  // 10000 % 100 = 23, so "1.23M"; 25,600,000 gives "25.6M". Any count from a trillion up stays in
  // T.
  std::uint64_t unit = 1000000000000ull;
  char letter = 'T';
  if (n < 1000000000ull) {
    unit = 1000000;
    letter = 'M';
  } else if (n < 1000000000000ull) {
    unit = 1000000000;
    letter = 'B';
  }
  const std::uint64_t q = n / unit;
  if (q < 10) {
    std::snprintf(text, sizeof text, "%llu.%02llu%c", ull(q), ull(n / (unit / 100) % 100), letter);
  } else if (q < 100) {
    std::snprintf(text, sizeof text, "%llu.%llu%c", ull(q), ull(n / (unit / 10) % 10), letter);
  } else {
    std::snprintf(text, sizeof text, "%llu%c", ull(q), letter);
  }
  return text;
}

double CatchScoreboard::pointsOf(ScoreRun::Kind kind) {
  switch (kind) {
    case ScoreRun::Number:
      return 72;
    case ScoreRun::Label:
      return 36;
    case ScoreRun::Gap:
      return 28.8;
  }
  return 0;
}

bool CatchScoreboard::update(double seconds, float peak, std::uint64_t version, std::uint64_t helped,
                             std::uint64_t shattered) {
  if (pacer_.update(seconds, peak, version)) {
    helpedBase_ = helped;
    shatteredBase_ = shattered;
  }
  std::vector<ScoreRun> runs{{countText(since(helped, helpedBase_)), ScoreRun::Number},
                             {"Helped", ScoreRun::Label},
                             {"", ScoreRun::Gap},
                             {countText(since(shattered, shatteredBase_)), ScoreRun::Number},
                             {"Shattered", ScoreRun::Label}};
  // Equal runs return false, so the caller can skip setting the picture again.
  if (runs == runs_) return false;
  runs_ = std::move(runs);
  return true;
}

std::vector<TextRun> CatchScoreboard::textRuns() const {
  std::vector<TextRun> lines;
  for (const ScoreRun& run : runs_) lines.push_back({run.text, pointsOf(run.kind)});
  return lines;
}

}  // namespace lum
