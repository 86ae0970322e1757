#pragma once
// The places a person can choose: every registry row that has a slug, is not the lobby and has a place in the
// catalogue, in registry order, grouped into runs of one volume. The rows are never kept; they are built
// afresh from the registry and the catalogue whenever the menus or the place choice need them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"

namespace lum {
struct Catalogue;
struct EffectEntry;
}  // namespace lum

namespace lum::win {

struct PlaceRow {
  std::string slug;  // the registry's slug
  std::string shown;  // the catalogue's name for it
  bool built = true;  // the place's code is in this program; the menus grey a row that is not
};

// Consecutive rows of one volume.
struct VolumeRun {
  std::string_view name;  // the catalogue's name of the volume; empty when it has none
  std::size_t first = 0;
  std::size_t count = 0;
};

struct PlaceRows {
  std::vector<PlaceRow> rows;  // at most maxPlaceRows
  std::vector<const EffectEntry*> entries;  // the registry row each row stands for
  std::vector<VolumeRun> volumes;
};

inline constexpr std::size_t maxPlaceRows = 128;

PlaceRows buildPlaceRows(const EffectEntry* entries, std::size_t count, const Catalogue& catalogue);

// The rows from the program's registry and catalogue.
PlaceRows placeRows();

// The registry row to open for a remembered slug: the row with exactly that slug, else the first row, else
// (with no rows at all) the lobby, else none.
const EffectEntry* placeForSlug(std::string_view slug);

// The row indices automatic cycling may choose from: every row, or with `favorites` only the rows whose slug
// is exactly one of the favourites.
std::vector<std::size_t> cycleCandidates(const PlaceRows& rows, const std::vector<std::string>& favourites,
                                         Within within);

// A place's name as it stands inside a sentence: a leading "The " becomes "the ".
std::string lowerLeadingThe(std::string_view name);

}  // namespace lum::win
