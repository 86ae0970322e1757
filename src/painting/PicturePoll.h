#pragma once
// How a painting asks now and then, while it runs, where the pictures made ahead for it are: once a second until
// an answer names a folder, once a minute after one said they cannot be had.
#include <cstdint>

#include "win/BakesLookup.h"

namespace lum {

struct PicturePoll {
  enum class Outcome { Open, WideRefused, Wait };

  bool on = false;
  std::int32_t countdown = 0;  // frames until the next question
  bool refused = false;        // an answer said the pictures cannot be had
  std::int64_t first = -1, second = -1;  // the download's progress, -1 while there is none

  // Whether a question is due this frame; counts the frame.
  bool due();
  // What to do with an answer: open the keeper on its folder, give up the downloaded wide picture, or wait.
  Outcome take(const BakesLookup& answer, bool wideDownloaded);
};

}  // namespace lum
