// lum-looks: every place's look drawn, kept and compared, so that a change shows which places it altered.
// `draw` draws looks into a folder, `compare` lists (and shows on a sheet) the places whose looks differ between
// two folders, and `check` draws every place and compares it with the looks stored in the source tree. Exit
// code 0 when done (for check: every place within its bound), 1 when something could not be done (for check: a
// place beyond its bound, without a stored look or not drawn), 2 for arguments it does not understand.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LookCheck.h"
#include "LookComparison.h"
#include "LookDrawing.h"
#include "LookSheet.h"
#include "LooksArguments.h"
#include "PlaceLooks.h"
#include "os/PangoText.h"
#include "os/TextRasterizer.h"

namespace {

using namespace lum::looks;

int usage(const std::string& problem) {
  std::fprintf(stderr, "lum-looks: %s\n%s", problem.c_str(), looksUsage());
  return 2;
}

// The places named, or every place when none is.
std::optional<std::vector<PlaceLook>> placesAsked(const std::vector<std::string>& slugs, std::string& why) {
  if (slugs.empty()) return everyPlaceLook();
  return namedPlaceLooks(slugs, why);
}

int draw(const LooksArguments& arguments, const std::vector<PlaceLook>& places) {
  const auto started = std::chrono::steady_clock::now();
  const unsigned jobs = usableCores();
  LookDrawing drawing(jobs);
  std::string why;
  if (!drawing.prepare(why)) {
    std::fprintf(stderr, "lum-looks: %s\n", why.c_str());
    return 1;
  }
  std::printf("lum-looks: drawing %zu places into %s, %u at a time\n", places.size(), arguments.folder.c_str(), jobs);
  std::fflush(stdout);
  std::size_t failed = 0;
  for (const DrawnLook& look : drawing.draw(places, arguments.folder)) failed += look.drawn ? 0 : 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("lum-looks: %zu of %zu places drawn into %s in %s\n", places.size() - failed, places.size(),
              arguments.folder.c_str(), durationText(seconds).c_str());
  return failed == 0 ? 0 : 1;
}

void printComparison(const FolderComparison& comparison, const LooksArguments& arguments) {
  if (comparison.differing.empty()) {
    std::printf("lum-looks: none of the %zu places in both folders differ\n", comparison.compared);
  } else {
    std::printf("lum-looks: %zu of the %zu places in both folders differ, largest change first:\n",
                comparison.differing.size(), comparison.compared);
  }
  for (const LookDifference& difference : comparison.differing) {
    if (difference.sizesDiffer) {
      std::printf("  %-16s the sizes differ\n", difference.slug.c_str());
    } else {
      std::printf("  %-16s %5.1f %% of the pixels changed by more than %d/255, mean change %.2f\n",
                  difference.slug.c_str(), 100 * difference.share, kNoticeableStep, difference.mean);
    }
  }
  for (const std::string& slug : comparison.onlyBefore) {
    std::printf("lum-looks: %s is only in %s\n", slug.c_str(), arguments.before.c_str());
  }
  for (const std::string& slug : comparison.onlyAfter) {
    std::printf("lum-looks: %s is only in %s\n", slug.c_str(), arguments.after.c_str());
  }
  for (const std::string& unreadable : comparison.unreadable) {
    std::fprintf(stderr, "lum-looks: cannot be read: %s\n", unreadable.c_str());
  }
}

int compare(const LooksArguments& arguments) {
  const FolderComparison comparison = compareFolders(arguments.before, arguments.after);
  printComparison(comparison, arguments);
  if (!comparison.unreadable.empty()) return 1;
  if (arguments.sheet.empty()) return 0;
  if (comparison.differing.empty()) {
    std::printf("lum-looks: nothing differs, so no sheet is written\n");
    return 0;
  }
  std::string why;
  const std::unique_ptr<lum::TextRasterizer> text = lum::os::PangoText::make(why);
  if (!text) std::fprintf(stderr, "lum-looks: the sheet's rows go unnamed: %s\n", why.c_str());
  if (!writeSheet(arguments.sheet, arguments.before, arguments.after, comparison.differing, text.get(), why)) {
    std::fprintf(stderr, "lum-looks: the sheet %s was not written: %s\n", arguments.sheet.c_str(), why.c_str());
    return 1;
  }
  std::printf("lum-looks: the sheet is %s: old | new | difference, one row a place in the order above\n",
              arguments.sheet.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(looksUsage(), stdout);
    return 0;
  }
  std::string problem;
  const std::optional<LooksArguments> arguments =
      readLooksArguments(std::vector<std::string>(argv + 1, argv + argc), problem);
  if (!arguments) return usage(problem);
  if (arguments->verb == Verb::compare) return compare(*arguments);
  const auto places = placesAsked(arguments->slugs, problem);
  if (!places) return usage(problem);
  if (arguments->verb == Verb::draw) return draw(*arguments, *places);
  const std::string references =
      arguments->references.empty() ? std::string(LUM_SOURCE_FOLDER) + "/tests/looks" : arguments->references;
  return checkLooks(*places, arguments->slugs.empty(), references);
}
