#pragma once
// Two folders of looks (one SLUG.png a place) compared place by place: for each place in both, the share of its
// pixels that changed by more than a noticeable step in any channel, and the mean change of its colours.
#include <cstdint>
#include <string>
#include <vector>

#include "LookPicture.h"

namespace lum::looks {

// A change of more than this, in any channel of a pixel, is one a person notices (of 255).
inline constexpr int kNoticeableStep = 20;

struct LookDifference {
  std::string slug;
  double share = 0;          // of the pixels, 0 to 1, with a channel changed by more than kNoticeableStep
  double mean = 0;           // the mean change of the red, green and blue bytes, 0 to 255
  bool sizesDiffer = false;  // counted as every pixel changed by the largest step
  bool differs = false;      // any byte at all changed
};

// The two pictures compared; the slug is left for the caller.
LookDifference compareLooks(const LookPicture& before, const LookPicture& after);

struct FolderComparison {
  std::size_t compared = 0;               // places found in both folders
  std::vector<LookDifference> differing;  // the places that differ at all, largest share first
  std::vector<std::string> onlyBefore;    // places found in the first folder alone, by name
  std::vector<std::string> onlyAfter;     // and in the second alone
  std::vector<std::string> unreadable;    // "path: why" for each picture that could not be read
};

// Every SLUG.png of the two folders; a folder that cannot be listed is left in `unreadable`.
FolderComparison compareFolders(const std::string& before, const std::string& after);

// The places a folder holds a look of, by name.
std::vector<std::string> looksIn(const std::string& folder, bool& listed);

}  // namespace lum::looks
