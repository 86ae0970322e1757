/*
 * Builds the table of places once, on first use: volumes 1 to 8 in order, then the lobby, each row
 * given the maker handed over earlier for its slug. `providePlaceMakers` and the table's build
 * share `GivenMakers` under its mutex. Makers given before the build are taken up; other makers
 * given after it are refused. Lookups read the name's A to Z as a to z and compare it with each
 * row's slug.
 */
#include "effect/EffectRegistry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "os/Log.h"

namespace lum {
namespace {

// The makers handed over at start, and whether the table has taken them up yet.
struct GivenMakers {
  std::mutex lock;
  std::span<const PlaceMaker> makers;
  bool tableBuilt = false;
};

GivenMakers& givenMakers() {
  // A function-local static, made on first call and kept for the life of the process.
  static GivenMakers given;
  return given;
}

bool sameSlug(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Every row whose slug matches gets the maker, and a later maker for the same slug replaces an
// earlier one. A maker that matches no row is logged, with an empty slug printed for null.
void takeUpMakers(std::vector<EffectEntry>& table, std::span<const PlaceMaker> makers) {
  for (const PlaceMaker& maker : makers) {
    bool placed = false;
    for (EffectEntry& entry : table) {
      if (entry.descriptor != nullptr && sameSlug(entry.descriptor->slug, maker.slug)) {
        entry.factory = maker.make;
        placed = true;
      }
    }
    if (!placed) logErr("place: the place '%s' has no row in the registry, so it cannot be shown\n",
                        maker.slug != nullptr ? maker.slug : "");
  }
}

std::vector<EffectEntry> buildEffectTable() {
  std::vector<EffectEntry> table;
  for (auto volume : {volume1Places(), volume2Places(), volume3Places(), volume4Places(), volume5Places(),
                      volume6Places(), volume7Places(), volume8Places()}) {
    table.insert(table.end(), volume.begin(), volume.end());
  }
  table.push_back(lobbyPlace());
  GivenMakers& given = givenMakers();
  // The lock covers both reading the makers and setting `tableBuilt`, so a concurrent
  // `providePlaceMakers` either lands before the build and is taken, or after it and is refused.
  std::lock_guard guard(given.lock);
  takeUpMakers(table, given.makers);
  given.tableBuilt = true;
  return table;
}

const std::vector<EffectEntry>& effectTable() {
  // Static initialisation runs once even when several threads call at the same time, so the table
  // is built once.
  static const std::vector<EffectEntry> table = buildEffectTable();
  return table;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The slug is not folded: slugs are lower case already.
bool slugMatches(std::string_view name, const char* slug) {
  if (slug == nullptr) return false;
  std::string_view key(slug);
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (lowerAscii(name[i]) != key[i]) return false;
  }
  return true;
}

// This platform has no machine it considers too small for the large places.
bool largeMachine() { return true; }

}  // namespace

bool providePlaceMakers(std::span<const PlaceMaker> makers) {
  GivenMakers& given = givenMakers();
  std::lock_guard guard(given.lock);
  // Compares where the span starts and how long it is, not the makers' contents.
  const bool sameMakers = makers.data() == given.makers.data() && makers.size() == given.makers.size();
  if (given.tableBuilt && sameMakers) return true;  // handed again, they change nothing
  if (given.tableBuilt) {
    logErr("place: the places' makers came after the registry was first used, so they are not taken.  "
           "This is a fault in the program.\n");
    return false;
  }
  given.makers = makers;
  return true;
}

const EffectEntry* effectsBegin() { return effectTable().data(); }

std::size_t effectCount() { return effectTable().size(); }

// Rows are searched in table order, so the first match wins.
bool findEffect(std::string_view name, const EffectEntry*& out) {
  // No row has an empty slug, so an empty name finds nothing.
  if (name.empty()) return false;
  for (const EffectEntry& entry : effectTable()) {
    if (entry.descriptor != nullptr && slugMatches(name, entry.descriptor->slug)) {
      out = &entry;
      return true;
    }
  }
  return false;
}

bool mayRunHere(const EffectEntry* entry) {
  // Rows that do not need a large machine, and null rows, may always run. Since `largeMachine`
  // answers true, every path here returns true.
  if (entry == nullptr || entry->descriptor == nullptr || entry->descriptor->needsLargeMachine != 1) return true;
  return largeMachine() || std::getenv("LUM_ANY_MAC") != nullptr;
}

const char* effectSlug(const EffectEntry* entry) {
  if (entry == nullptr || entry->descriptor == nullptr || entry->descriptor->slug == nullptr) return "unknown";
  return entry->descriptor->slug;
}

bool placeIsBuilt(const EffectEntry* entry) {
  return entry != nullptr && entry->descriptor != nullptr && entry->factory != nullptr;
}

}  // namespace lum
