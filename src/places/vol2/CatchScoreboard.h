#pragma once
// The Catch's scoreboard: the fallers helped and shattered since the music last changed, as big numbers with
// small labels, set again only when its runs change.
#include <cstdint>
#include <string>
#include <vector>

#include "places/common/ChangePacer.h"
#include "os/TextRasterizer.h"

namespace lum {

// A count as the scoreboard shows it: whole up to 999, with a thousands comma up to 999,999, then in millions,
// billions and trillions with the digits cut, never rounded ("1.99M", "25.0M", "123M", "5000T").
std::string countText(std::uint64_t n);

struct ScoreRun {
  enum Kind : std::uint8_t { Number = 0, Label = 1, Gap = 2 };

  std::string text;
  Kind kind = Number;

  bool operator==(const ScoreRun&) const = default;
};

class CatchScoreboard {
 public:
  // The point size each kind of run is set at.
  static double pointsOf(ScoreRun::Kind kind);

  // Starts both counts again when the pacer sees the music change (its first sound, its return after a second
  // of quiet, or a new `version`); true when the runs differ from those last set.
  bool update(double seconds, float peak, std::uint64_t version, std::uint64_t helped, std::uint64_t shattered);

  const std::vector<ScoreRun>& runs() const { return runs_; }
  // The runs as lines for the text rasterizer.
  std::vector<TextRun> textRuns() const;
  std::uint32_t changes() const { return pacer_.changes(); }

 private:
  ChangePacer pacer_;
  std::uint64_t helpedBase_ = 0;
  std::uint64_t shatteredBase_ = 0;
  std::vector<ScoreRun> runs_;
};

}  // namespace lum
