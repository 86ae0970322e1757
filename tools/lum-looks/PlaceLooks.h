#pragma once
// Which places have a kept look, and how many frames each is drawn for so that its subject shows at 320x180.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lum::looks {

struct PlaceLook {
  std::string slug;
  std::uint64_t frames = 0;
  bool traces = false;  // a painting or a traced place: each of its frames costs far more than a drawn one's
  std::string leftOut;  // why the check passes over it; empty for every place whose look repeats
};

// Every place built into the program and the lobby, in the registry's order.
std::vector<PlaceLook> everyPlaceLook();

// The places named, in the order named; nothing, with the unknown name in `why`, when one is not a place.
std::optional<std::vector<PlaceLook>> namedPlaceLooks(const std::vector<std::string>& slugs, std::string& why);

// The most frames any place is drawn for.
std::uint64_t mostFrames();

}  // namespace lum::looks
