/*
 * Checks the program's places against their stored looks and answers 0 when all pass, 1 otherwise.
 * checkLooks leaves out the places marked to be left out and draws the rest in parallel into a
 * fresh temporary folder. Through judge, it sorts each drawn look into one of four lists: beyond
 * the bound, within it, missing a stored look, or failed. The lists are then printed. When every
 * place is checked, it also names stored looks of places that no longer exist. The drawn folder is
 * removed only when the check passes, so a failure leaves it on disk for the compare command.
 */
#include "LookCheck.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "LookComparison.h"
#include "LookDrawing.h"
#include "os/Files.h"

namespace lum::looks {
namespace {

// Holds the verdicts: beyond and within are sorted largest first when they are printed; failed
// entries read "slug: what went wrong".
struct Verdicts {
  std::vector<LookDifference> beyond;  // largest first
  std::vector<LookDifference> within;  // largest first
  std::vector<std::string> missing;    // places without a stored look
  std::vector<std::string> failed;     // "slug: what went wrong"
};

// Strict comparison, so equal shares count as equivalent and std::sort leaves their order
// unspecified.
bool largerFirst(const LookDifference& a, const LookDifference& b) { return a.share > b.share; }

// Puts each look in at most one list; a look identical to its stored one goes into none.
void judge(const DrawnLook& look, const std::string& drawnFolder, const std::string& references, Verdicts& out) {
  if (!look.drawn) {
    out.failed.push_back(look.slug + ": " + look.failure);
    return;
  }
  const std::string stored = lookPath(references, look.slug);
  if (!os::exists(stored)) {
    out.missing.push_back(look.slug);
    return;
  }
  std::string why;
  const auto before = readLookPicture(stored, why);
  // The drawn look is read only if the stored one was read, so why holds the reason of whichever
  // read failed.
  const auto after = before ? readLookPicture(lookPath(drawnFolder, look.slug), why) : std::nullopt;
  if (!before || !after) {
    out.failed.push_back(look.slug + ": its look could not be read: " + why);
    return;
  }
  LookDifference difference = compareLooks(*before, *after);
  difference.slug = look.slug;
  // Only a share strictly above kCheckBound fails; a share exactly at the bound goes to within,
  // provided the looks differ.
  if (difference.share > kCheckBound) {
    out.beyond.push_back(difference);
  } else if (difference.differs) {
    out.within.push_back(difference);
  }
}

// Sorts the caller's vector in place and prints nothing, not even the heading, when it is empty.
void printDifferences(const char* heading, std::vector<LookDifference>& differences) {
  if (differences.empty()) return;
  std::sort(differences.begin(), differences.end(), largerFirst);
  std::printf("%s\n", heading);
  for (const LookDifference& difference : differences) {
    // share is a fraction, so 0.034 prints as 3.4 %.
    std::printf("  %-16s %5.1f %% of the pixels changed by more than %d/255, mean change %.2f%s\n",
                difference.slug.c_str(), 100 * difference.share, kNoticeableStep, difference.mean,
                difference.sizesDiffer ? " (the sizes differ)" : "");
  }
}

// Stored looks of places that are no more.
std::vector<std::string> storedOfNoPlace(const std::vector<PlaceLook>& places, const std::string& references) {
  std::set<std::string> slugs;
  for (const PlaceLook& place : places) slugs.insert(place.slug);
  bool listed = false;
  std::vector<std::string> stale;
  // The whole places list is compared, so a left-out place with a stored look is not called stale.
  for (const std::string& stored : looksIn(references, listed)) {
    if (slugs.count(stored) == 0) stale.push_back(stored);
  }
  return stale;
}

// mkdtemp replaces the trailing XXXXXX in the string's own buffer, so path holds the made folder's
// name; an empty string means it failed.
std::string madeFolder(const char* pattern) {
  std::string path = (std::filesystem::temp_directory_path() / pattern).string();
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

}  // namespace

// Below 60 s it prints one decimal, so 59.96 prints as "60.0 s"; otherwise it rounds to whole
// seconds, so 125.6 becomes "2 min 06 s".
std::string durationText(double seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  }
  return text;
}

int checkLooks(const std::vector<PlaceLook>& places, bool everyPlace, const std::string& references) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<PlaceLook> checked;
  for (const PlaceLook& place : places) {
    if (place.leftOut.empty()) {
      checked.push_back(place);
    } else {
      std::printf("lum-looks: %s is left out of the check: %s\n", place.slug.c_str(), place.leftOut.c_str());
    }
  }
  const unsigned jobs = usableCores();
  std::printf("lum-looks: checking %zu places against %s, %u at a time\n", checked.size(), references.c_str(), jobs);
  // Flushed so the line shows before the drawing, which may take long.
  std::fflush(stdout);
  LookDrawing drawing(jobs);
  std::string why;
  const std::string drawnFolder = madeFolder("lum-looks-drawn-XXXXXX");
  // Both the folder and the prepared drawing are needed; the message names whichever was missing.
  if (drawnFolder.empty() || !drawing.prepare(why)) {
    std::fprintf(stderr, "lum-looks: %s\n", drawnFolder.empty() ? "no temporary folder could be made" : why.c_str());
    return 1;
  }
  Verdicts verdicts;
  for (const DrawnLook& look : drawing.draw(checked, drawnFolder)) judge(look, drawnFolder, references, verdicts);
  printDifferences("lum-looks: these places differ from their stored looks, within the bound:", verdicts.within);
  // Stale looks are named only when every place is checked, since a subset would make the places
  // outside it look stale.
  if (everyPlace) {
    for (const std::string& stale : storedOfNoPlace(places, references)) {
      std::printf("lum-looks: %s has a stored look but is no place\n", stale.c_str());
    }
  }
  char bound[120];
  std::snprintf(bound, sizeof bound,
                "lum-looks: BEYOND THE BOUND (more than %.0f %% of the pixels changed by more than %d/255):",
                100 * kCheckBound, kNoticeableStep);
  printDifferences(bound, verdicts.beyond);
  for (const std::string& slug : verdicts.missing) {
    std::printf("lum-looks: %s has no stored look (lum-looks draw %s %s stores it)\n", slug.c_str(), references.c_str(),
                slug.c_str());
  }
  for (const std::string& failure : verdicts.failed) std::printf("lum-looks: not drawn: %s\n", failure.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Differences within the bound and stale looks do not count as faults.
  const std::size_t faults = verdicts.beyond.size() + verdicts.missing.size() + verdicts.failed.size();
  // The drawn looks are deleted only on a pass; errors while removing them are ignored.
  if (faults == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(drawnFolder, ignored);
    std::printf(
        "lum-looks: check passed: %zu places within the bound of their stored looks (%zu differ a little), in %s\n",
        checked.size(), verdicts.within.size(), durationText(seconds).c_str());
    return 0;
  }
  std::printf(
      "lum-looks: check FAILED for %zu of %zu places, in %s. The looks drawn are kept in %s:\n"
      "  lum-looks compare %s %s --sheet sheet.png shows them beside the stored ones\n",
      faults, checked.size(), durationText(seconds).c_str(), drawnFolder.c_str(), references.c_str(),
      drawnFolder.c_str());
  return 1;
}

}  // namespace lum::looks
