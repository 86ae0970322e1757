#pragma once
// The seeds of every random choice a place makes: a 32-bit seed from the place's launch number and a tag that
// names the use. The same launch number and tag give the same seed within a run, different tags unrelated
// seeds. LUM_FIXED_SEEDS=1 takes the launch number out of every seed; LUM_LAUNCH_SEED chooses the run-wide
// number every seed is mixed with ("random" for a fresh one). Both are read once, on first use.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lum {

// An odd seed for the use `tag` of the place opened with `launch`. Callers write tags as four letters read
// big-endian, such as 0x50484f54 for PHOT.
std::uint32_t seedFor(std::uint32_t launch, std::uint32_t tag);

// The run-wide number every seed is mixed with: LUM_LAUNCH_SEED read by `parseSeed`, 1 when it is not set.
std::uint32_t launchSeed();

// LUM_FIXED_SEEDS=1 as it stood when first asked: every seed leaves the launch number out.
bool seedsFixed();

// The seed mixer itself, for given switches.
std::uint32_t mixSeed(std::uint32_t launch, std::uint32_t tag, bool fixed, std::uint32_t runSeed);

// "random" gives `random`; a whole decimal number (optional blanks and sign first; a minus sign wraps round;
// above 4294967295 stays at it) gives itself; anything else, or nothing, gives 1 with `orOne`, else `random`.
std::uint32_t parseSeed(std::optional<std::string_view> text, bool orOne, std::uint32_t random);

}  // namespace lum
