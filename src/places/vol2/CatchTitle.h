#pragma once
// The Catch's carved title: up to two lines that fade in, wait for the next beat, are carved one letter a beat,
// stay until the music moves to a new section and fade away; a change of the music fades them out sooner. The
// lines come with a version that changes whenever they do; while no lines come the title stays idle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/TextRasterizer.h"

namespace lum {

class CatchTitle {
 public:
  enum State : std::uint8_t { Idle = 0, FadingOut = 1, Ready = 2, Carving = 3, Carved = 4 };

  // One frame at `seconds` and beat `beats` (beats a second `rate`); true when the title's picture must be set
  // again.
  bool update(double seconds, double beats, double rate, bool sectionHeard, std::int32_t changeCount,
              std::uint64_t version, const std::string& first, const std::string& second);
  bool reset(double seconds);
  // The letters to carve: every letter of the placed lines that is not blank.
  void setLetters(const std::vector<TextPlacement>& lines);

  State state() const { return state_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& letters() const { return letters_; }
  bool showing() const { return showing_; }
  float fading() const { return fading_; }
  std::uint32_t cursorLine() const { return cursorLine_; }
  std::uint32_t letter() const { return letter_; }
  float letterProgress() const { return letterProgress_; }
  float letterSeconds() const { return letterSeconds_; }
  std::uint32_t letterIndex() const { return letterIndex_; }
  float easedVisibility() const { return easedVisibility_; }
  bool done() const { return done_; }

  // The runs to set: the first line large, the others smaller.
  std::vector<TextRun> runs() const;

 private:
  void fadeUp(double step);
  bool fadeDown(double step);
  void forgetLines();
  void writeOutputs(double seconds, double beats, double rate);

  State state_ = Idle;
  std::vector<std::string> lines_;
  std::vector<std::string> pending_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> letters_;
  bool lettersReady_ = false;
  std::int32_t changeCountSeen_ = 0;
  std::uint64_t versionSeen_ = 0;
  double lastReset_ = -1e9;
  double fadeStart_ = 0;
  double carveStart_ = 0;
  double visibility_ = 0;
  double lastTime_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool sectionAfterDone_ = false;
  bool showing_ = false;
  float fading_ = 0;
  std::uint32_t cursorLine_ = 0;
  std::uint32_t letter_ = 0;
  float letterProgress_ = 0;
  float letterSeconds_ = 1000;
  std::uint32_t letterIndex_ = 0;
  float easedVisibility_ = 0;
};

// A soft relief of a coverage picture: a box of 2r + 1 pixels (edges repeated) across the rows, down the
// columns, and both again.
TextPicture boxBlurTwice(const TextPicture& picture, int radius);

}  // namespace lum
