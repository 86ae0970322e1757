/*
 * Turns a painting's gathered figures into statistic lines, in a fixed order that the statistics
 * view shows as given. addPaintingStatistics writes the painting-wide lines first and then hands
 * off to the two helpers for the moving things and the live-thing rows. Each helper walks a name
 * table side by side with the matching figures array, so entry k of the table labels entry k of
 * f.things or f.rows. Things that do not gather and rows that are not shown add no lines at all.
 */
#include "painting/PaintingFigures.h"

#include <algorithm>
#include <array>

namespace lum {

namespace {

// The labels for one moving thing, one for each line addThingStatistics may write, in the order it
// writes them.
struct ThingNames {
  const char* gatherings;
  const char* fewest;
  const char* width;
  const char* height;
  const char* mayMove;
  const char* value;
};
// The entries follow f.things in order: the moving thing, the second, then the painted thing. The
// loop reads f.things[k] for every k of this table, so this table must not be longer than
// f.things.
constexpr std::array<ThingNames, 3> kThingNames{{
    {"gatherings of its moving thing's part", "rays a pixel, the gathering with fewest", "the part's width",
     "the part's height", "its moving thing can be shown moving", "its moving thing, stirred"},
    {"gatherings of its second moving thing's part", "rays a pixel, the second's gathering with fewest",
     "the second's part's width", "the second's part's height", "its second moving thing can be shown moving",
     "its second moving thing, stirred or turned"},
    {"gatherings of its painted thing's part", "rays a pixel, the painted thing's gathering with fewest",
     "the painted part's width", "the painted part's height", "its painted thing can be shown moving",
     "its painted thing, how far round"},
}};

// A flag such as mayMove is written as a count of 1 or 0, because the lines here carry only counts
// and reals.
void addThingStatistics(std::vector<StatLine>& lines, const PaintingFigures& f) {
  for (std::size_t k = 0; k < kThingNames.size(); ++k) {
    const MovingThingFigures& thing = f.things[k];
    if (!thing.gathers) continue;
    const ThingNames& names = kThingNames[k];
    addCountStat(lines, names.gatherings, thing.gatherings);
    addCountStat(lines, names.fewest, thing.fewestRays);
    addCountStat(lines, names.width, thing.width);
    addCountStat(lines, names.height, thing.height);
    addCountStat(lines, names.mayMove, thing.mayMove ? 1 : 0);
    addRealStat(lines, names.value, thing.value);
    // Only the second moving thing has a turn threshold, so this line appears after its other
    // lines and never for the other two.
    if (k == 1) addRealStat(lines, "what a rise must beat to turn it", thing.turnThreshold);
  }
}

struct RowNames {
  const char* values;
  const char* on;
  const char* gathered;
  const char* reach;
  const char* furthest;
  const char* fewest;
};
// The entries follow f.rows in order: the first live-thing row, then the second.
constexpr std::array<RowNames, 2> kRowNames{{
    {"its live values", "its live things can be drawn", "the part they are gathered away in, pixels",
     "the part their draw reaches, pixels", "its live values, the furthest from rest",
     "rays a pixel, its live things' gathering with fewest"},
    {"its second row's live values", "its second row of live things can be drawn",
     "the part the second row is gathered away in, pixels", "the part the second row's draw reaches, pixels",
     "its second row's live values, the furthest from rest", "rays a pixel, its second row's gathering with fewest"},
}};

// The line for the fewest rays comes last and only when the row gathers, so a row drawn without
// gatherings writes five lines.
void addRowStatistics(std::vector<StatLine>& lines, const PaintingFigures& f) {
  for (std::size_t k = 0; k < kRowNames.size(); ++k) {
    const LiveRowFigures& row = f.rows[k];
    if (!row.shown) continue;
    const RowNames& names = kRowNames[k];
    addCountStat(lines, names.values, row.values);
    addCountStat(lines, names.on, row.on ? 1 : 0);
    addCountStat(lines, names.gathered, row.gatheredArea);
    addCountStat(lines, names.reach, row.reachArea);
    // Clamped so a negative value is reported as 0, e.g. -0.3 gives 0.
    addRealStat(lines, names.furthest, std::max(0.0, row.furthest));
    if (row.gathers) addCountStat(lines, names.fewest, row.fewestRays);
  }
}

}  // namespace

// A camera is counted from 1 for the reader, so cameraShown 0 is written as 1; -1 means no
// cameras, and then the line is left out.
void addPaintingStatistics(std::vector<StatLine>& lines, const PaintingFigures& f) {
  addCountStat(lines, "groups of lamps", f.groups);
  if (f.cameraShown >= 0) addCountStat(lines, "camera shown", static_cast<std::uint64_t>(f.cameraShown) + 1);
  if (f.swings) {
    addRealStat(lines, "eye turned, degrees", f.swing);
    addRealStat(lines, "balance's stray", f.balanceStray);
  }
  addCountStat(lines, "paths traced", f.pathsTraced);
  if (f.groupsTogether) {
    addCountStat(lines, "passes of groups traced together", f.groupPasses);
    addCountStat(lines, "pictures in them", f.picturesInGroupPasses);
  }
  addCountStat(lines, "rays a pixel, the group with fewest", f.fewestRays);
  // Clamped at 0 so a negative seconds figure never shows.
  addRealStat(lines, "seconds building", std::max(0.0, f.mostSeconds));
  addCountStat(lines, "groups that rest", f.resting);
  addCountStat(lines, "groups settled", f.settled);
  addCountStat(lines, "frames drawn dark once shown", f.darkFrames);
  // Binary megabytes, 1 << 20 bytes each, e.g. 3145728 bytes gives 3.0, unlike the decimal whole
  // megabytes written for the kept files below.
  addRealStat(lines, "megabytes the groups' pictures hold", static_cast<double>(f.pictureBytes) / (1 << 20));
  // The traced size is written only when the painting has bakes, since without them the size says
  // nothing.
  if (f.hasBakes) {
    addCountStat(lines, "traced width", f.tracedWidth);
    addCountStat(lines, "traced height", f.tracedHeight);
  }
  addCountStat(lines, "pictures taken up from an earlier run", f.takenUp);
  addCountStat(lines, "rays a pixel taken up, the group with fewest", f.fewestRaysTakenUp);
  addCountStat(lines, "gatherings taken up", f.gatheringsTakenUp);
  addCountStat(lines, "frames the picture waited for its gatherings", f.framesWaited);
  addCountStat(lines, "groups steered", f.groupsSteered);
  addCountStat(lines, "steered passes", f.steeredPasses);
  addRealStat(lines, "tiles a steered pass may trace", f.steerTileShare);
  addCountStat(lines, "kept files not taken up", f.keptNotTakenUp);
  addCountStat(lines, "shipped files not taken up", f.shippedNotTakenUp);
  addCountStat(lines, "files kept this run", f.filesKept);
  // Decimal megabytes, whole: what a user compares with the size of the caches folder.
  addCountStat(lines, "megabytes kept this run", f.bytesKept / 1'000'000);
  addCountStat(lines, "keepings that failed", f.keepingsFailed);
  addCountStat(lines, "pictures composed", f.picturesComposed);
  // A group's first sweep is traced whole, in one pass, on a film made small enough for the path budget, so it
  // never lies half done while the budget falls and is never begun again.
  addCountStat(lines, "first sweeps begun again", 0);
  addCountStat(lines, "composes skipped", f.composesSkipped);
  // Clamped at 0 and cut to a whole count, e.g. 2073600.7 gives 2073600.
  addCountStat(lines, "pixels a frame", static_cast<std::uint64_t>(std::max(0.0, f.pixelsAFrame)));
  addRealStat(lines, "gpu busy, of a frame", f.load);
  addCountStat(lines, "frames late", f.lateFrames);
  addRealStat(lines, "weight of the first group", f.firstWeight);
  addRealStat(lines, "weight of the second group", f.secondWeight);
  // The moving things' lines and then the rows' lines always come after every painting-wide line.
  addThingStatistics(lines, f);
  addRowStatistics(lines, f);
}

}  // namespace lum
