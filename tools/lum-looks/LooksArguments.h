#pragma once
// What lum-looks is asked to do, read from its command line.
#include <optional>
#include <string>
#include <vector>

namespace lum::looks {

enum class Verb { draw, compare, check };

struct LooksArguments {
  Verb verb = Verb::draw;
  std::string folder;              // draw: where the looks go
  std::string before;              // compare: the old looks
  std::string after;               // compare: the new looks
  std::string sheet;               // compare: the sheet's file; empty for none
  std::string references;          // check: the stored looks; empty for the source tree's own
  std::vector<std::string> slugs;  // draw and check: the places named; empty for every place
};

// The arguments, or nothing with `problem` saying what is wrong with them.
std::optional<LooksArguments> readLooksArguments(const std::vector<std::string>& words, std::string& problem);

// The usage lines, each ending with a new line.
const char* looksUsage();

}  // namespace lum::looks
