#include "effect/EffectRegistry.h"

#include <cstdlib>
#include <vector>

namespace lum {
namespace {

std::vector<EffectEntry> buildEffectTable() {
  std::vector<EffectEntry> table;
  for (auto volume : {volume1Places(), volume2Places(), volume3Places(), volume4Places(), volume5Places(),
                      volume6Places(), volume7Places(), volume8Places()}) {
    table.insert(table.end(), volume.begin(), volume.end());
  }
  table.push_back(lobbyPlace());
  return table;
}

const std::vector<EffectEntry>& effectTable() {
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

const EffectEntry* effectsBegin() { return effectTable().data(); }

std::size_t effectCount() { return effectTable().size(); }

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
