/*
 * Compares two looks byte by byte, and two folders of looks by file name. compareFolders lists
 * each folder with looksIn, sorted so that the standard set algorithms can split the names into
 * those in one folder alone and those in both. Each shared place is read from both folders and
 * measured by compareLooks. It is kept only when some byte changed, and the kept places are
 * ordered by largerFirst.
 */
#include "LookComparison.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>

#include "os/FolderListing.h"

namespace lum::looks {
namespace {

constexpr std::size_t kMostEntries = 100000;
constexpr std::string_view kEnding = ".png";

// Pictures of different sizes count as the worst change, share 1 and mean 255, so that largerFirst
// puts them ahead of every place compared pixel by pixel.
LookDifference sizesDiffer() {
  LookDifference difference;
  difference.share = 1;
  difference.mean = 255;
  difference.sizesDiffer = true;
  difference.differs = true;
  return difference;
}

// Largest share first, then largest mean, then by slug, so that equal changes keep one order from
// run to run.
bool largerFirst(const LookDifference& a, const LookDifference& b) {
  if (a.share != b.share) return a.share > b.share;
  if (a.mean != b.mean) return a.mean > b.mean;
  return a.slug < b.slug;
}

}  // namespace

LookDifference compareLooks(const LookPicture& before, const LookPicture& after) {
  if (before.width != after.width || before.height != after.height) return sizesDiffer();
  LookDifference difference;
  const std::size_t pixels = std::size_t{before.width} * before.height;
  std::size_t noticed = 0;
  std::uint64_t colourSum = 0;
  // A pixel counts once, by its largest step in any channel. Alpha counts toward noticed and
  // differs but not toward the colour sum. For example (10,10,10,255) against (40,10,10,255): the
  // largest step, 30, is beyond 20, so the pixel is noticed, and colourSum gains 30.
  for (std::size_t i = 0; i < pixels * 4; i += 4) {
    int largest = 0;
    for (std::size_t channel = 0; channel < 4; ++channel) {
      const int step = std::abs(int(before.rgba[i + channel]) - int(after.rgba[i + channel]));
      largest = std::max(largest, step);
      if (channel < 3) colourSum += std::uint64_t(step);
    }
    if (largest > kNoticeableStep) ++noticed;
    if (largest > 0) difference.differs = true;
  }
  difference.share = pixels == 0 ? 0 : double(noticed) / double(pixels);
  // The sum is spread over three colour bytes a pixel, so that one pixel alone gives a mean of
  // 30/3 = 10; empty pictures give 0 rather than a division by zero.
  difference.mean = pixels == 0 ? 0 : double(colourSum) / double(pixels * 3);
  return difference;
}

std::vector<std::string> looksIn(const std::string& folder, bool& listed) {
  listed = os::natureOf(folder) == os::PathNature::folder;
  std::vector<std::string> slugs;
  for (const os::FolderEntry& entry : os::folderEntries(folder, kMostEntries)) {
    const std::string& name = entry.name;
    // A name no longer than ".png" is skipped, so that no slug is empty.
    if (entry.isFolder || entry.hidden || name.size() <= kEnding.size()) continue;
    if (name.compare(name.size() - kEnding.size(), kEnding.size(), kEnding) != 0) continue;
    slugs.push_back(name.substr(0, name.size() - kEnding.size()));
  }
  std::sort(slugs.begin(), slugs.end());
  return slugs;
}

FolderComparison compareFolders(const std::string& before, const std::string& after) {
  FolderComparison out;
  bool beforeListed = false;
  bool afterListed = false;
  const std::vector<std::string> first = looksIn(before, beforeListed);
  const std::vector<std::string> second = looksIn(after, afterListed);
  if (!beforeListed) out.unreadable.push_back(before + ": not a folder");
  if (!afterListed) out.unreadable.push_back(after + ": not a folder");
  std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(out.onlyBefore));
  std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(out.onlyAfter));
  std::vector<std::string> both;
  std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
  for (const std::string& slug : both) {
    std::string why;
    const auto old = readLookPicture(lookPath(before, slug), why);
    if (!old) out.unreadable.push_back(lookPath(before, slug) + ": " + why);
    // An unreadable old picture leaves the new one unread, so a place adds at most one unreadable
    // line and is not counted as compared.
    const auto now = old ? readLookPicture(lookPath(after, slug), why) : std::nullopt;
    if (old && !now) out.unreadable.push_back(lookPath(after, slug) + ": " + why);
    if (!old || !now) continue;
    ++out.compared;
    LookDifference difference = compareLooks(*old, *now);
    difference.slug = slug;
    if (difference.differs) out.differing.push_back(std::move(difference));
  }
  std::sort(out.differing.begin(), out.differing.end(), largerFirst);
  return out;
}

}  // namespace lum::looks
