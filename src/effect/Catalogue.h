#pragma once
// The names the Places menu shows: each volume's title and each place's shown name, by slug. Built once on
// first use and kept until the program ends. A registry row whose slug has no place here is left out of the
// menus; the lobby has none.
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct CatalogueVolume {
  std::int32_t number = 0;
  const char* name = nullptr;
};

struct CataloguePlace {
  const char* slug = nullptr;
  std::int32_t volume = 0;
  const char* displayName = nullptr;
};

struct Catalogue {
  std::vector<CatalogueVolume> volumes;  // volumes 1 to 8
  std::vector<CataloguePlace> places;  // volume 1 to volume 8, each in its registry order
};

const Catalogue& catalogue();

// Each volume's shown names, in the order of its registry rows.
std::span<const CataloguePlace> volume1Names();
std::span<const CataloguePlace> volume2Names();
std::span<const CataloguePlace> volume3Names();
std::span<const CataloguePlace> volume4Names();
std::span<const CataloguePlace> volume5Names();
std::span<const CataloguePlace> volume6Names();
std::span<const CataloguePlace> volume7Names();
std::span<const CataloguePlace> volume8Names();

}  // namespace lum
