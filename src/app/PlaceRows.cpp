/*
 * Builds the choosable rows by walking the registry once. Each slug is matched to a catalogue
 * place without regard to ASCII case, and consecutive rows are grouped into volume runs as they
 * are appended. placeForSlug and cycleCandidates compare slugs exactly instead. Both work on rows
 * built afresh by placeRows, so they see no state beyond the registry and catalogue.
 */
#include "app/PlaceRows.h"

#include <algorithm>

#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

namespace lum::win {
namespace {

// Only ASCII letters are folded; any other byte, including those of UTF-8 sequences, must match
// exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// The first matching catalogue place wins, so a duplicate slug further down is never reached;
// places with a null slug are skipped.
const CataloguePlace* cataloguePlace(const Catalogue& catalogue, std::string_view slug) {
  for (const CataloguePlace& place : catalogue.places) {
    if (place.slug != nullptr && sameIgnoringCase(place.slug, slug)) return &place;
  }
  return nullptr;
}

const CatalogueVolume* catalogueVolume(const Catalogue& catalogue, std::int32_t number) {
  for (const CatalogueVolume& volume : catalogue.volumes) {
    if (volume.number == number) return &volume;
  }
  return nullptr;
}

// A row of a volume the catalogue names joins the run before it when that run has the same name; a volume
// the catalogue does not know always starts a run of its own.
void addToRuns(std::vector<VolumeRun>& runs, const CatalogueVolume* volume, std::size_t row) {
  // Only the last run is compared, so volumes A, A, B, A at rows 0 to 3 give three runs: A from
  // row 0 with count 2, B from row 2 with count 1, and A from row 3 with count 1.
  if (volume != nullptr && volume->name != nullptr && !runs.empty() && runs.back().name == volume->name) {
    ++runs.back().count;
    return;
  }
  std::string_view name = volume != nullptr && volume->name != nullptr ? volume->name : std::string_view();
  runs.push_back(VolumeRun{name, row, 1});
}

// The lobby is the first registry row whose descriptor uses its own video, the same kind of row
// buildPlaceRows leaves out.
const EffectEntry* lobbyEntry() {
  const EffectEntry* entries = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    if (entries[i].descriptor != nullptr && entries[i].descriptor->usesOwnVideo != 0) return &entries[i];
  }
  return nullptr;
}

}  // namespace

PlaceRows buildPlaceRows(const EffectEntry* entries, std::size_t count, const Catalogue& catalogue) {
  PlaceRows built;
  for (std::size_t i = 0; i < count; ++i) {
    const EffectDescriptor* descriptor = entries[i].descriptor;
    if (descriptor == nullptr || descriptor->slug == nullptr || descriptor->usesOwnVideo != 0) continue;
    const CataloguePlace* place = cataloguePlace(catalogue, descriptor->slug);
    // Past maxPlaceRows, further matching rows are skipped while the loop runs on to the end.
    if (place == nullptr || built.rows.size() >= maxPlaceRows) continue;
    built.rows.push_back(PlaceRow{descriptor->slug, place->displayName != nullptr ? place->displayName : "",
                                  placeIsBuilt(&entries[i])});
    built.entries.push_back(&entries[i]);
    // The row just pushed has index size minus one, which becomes a new run's first row.
    addToRuns(built.volumes, catalogueVolume(catalogue, place->volume), built.rows.size() - 1);
  }
  return built;
}

PlaceRows placeRows() { return buildPlaceRows(effectsBegin(), effectCount(), catalogue()); }

const EffectEntry* placeForSlug(std::string_view slug) {
  PlaceRows rows = placeRows();
  if (!slug.empty()) {
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      if (rows.rows[i].slug == slug) return rows.entries[i];
    }
  }
  if (!rows.entries.empty()) return rows.entries.front();
  return lobbyEntry();
}

std::vector<std::size_t> cycleCandidates(const PlaceRows& rows, const std::vector<std::string>& favourites,
                                         Within within) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    bool favourite = std::find(favourites.begin(), favourites.end(), rows.rows[i].slug) != favourites.end();
    if (within != Within::favorites || favourite) candidates.push_back(i);
  }
  return candidates;
}

std::string lowerLeadingThe(std::string_view name) {
  std::string lowered(name);
  // Only a capital "The" followed by a space is lowered, so "THE " and "There" stay as they are.
  if (lowered.size() >= 4 && lowered.compare(0, 4, "The ") == 0) lowered[0] = 't';
  return lowered;
}

}  // namespace lum::win
