#pragma once
// What an effect asks the rightsizer: its key in the store, the machine it runs on, the picture size the answer
// is for, its frame budget and the ladder of pixel counts it can draw at.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/MachineFacts.h"

namespace lum {

struct RightsizeAsk {
  std::string name;                       // the effect's key in the store ("arrival", "skyline")
  std::string machine;                    // the machine's description; deciding appends the refresh rate
  std::uint64_t pixels = 0;               // width × height the answer is for; 0 when not known
  double budgetMs = 16.666666666666668;   // the frame budget at 60 Hz
  double refreshHz = 0;                   // the display's refresh rate; 0 when not known
  std::vector<std::uint32_t> ladder;      // candidate pixel counts, lowest first
  std::vector<std::int32_t> divisors{2};  // divisors of the drawable by preference; measured at the first
};

// An ask whose budget lets the effect use `share` of a 60 Hz frame once the rightsizer keeps 45% of it: the
// share 0.75 every caller uses gives 27.78 ms, of which 12.5 ms are used.
RightsizeAsk makeRightsizeAsk(const char* name, std::string machine, std::span<const std::uint32_t> ladder,
                              double share);

// The rungs strictly below the cap followed by the cap itself; the whole ladder when the cap is 0 or does not fit
// in 32 bits.
std::vector<std::uint32_t> filterLadder(std::span<const std::uint32_t> ladder, std::uint64_t cap);

// The machine as the store tells machines apart: processor, processors, memory and the graphics' name.
std::string describeMachine(const os::MachineFacts& facts, std::string_view graphics);
std::string describeMachine(std::string_view graphics);

}  // namespace lum
