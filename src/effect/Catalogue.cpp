#include "effect/Catalogue.h"

namespace lum {
namespace {

Catalogue buildCatalogue() {
  Catalogue built;
  built.volumes = {{1, "Sonorelume"}, {2, "Glimmerly"}, {3, "Duvudazev"}, {4, "Zidavi"},
                   {5, "Zedadori"}, {6, "Dovuviv Ozavirevo"}, {7, "Devedod Ezid Oride"}, {8, "Festoria"}};
  for (auto names : {volume1Names(), volume2Names(), volume3Names(), volume4Names(), volume5Names(),
                     volume6Names(), volume7Names()}) {
    built.places.insert(built.places.end(), names.begin(), names.end());
  }
  // The festive places are always filed under volume 8, whatever their own rows say.
  for (CataloguePlace place : volume8Names()) {
    place.volume = 8;
    built.places.push_back(place);
  }
  return built;
}

}  // namespace

const Catalogue& catalogue() {
  static const Catalogue built = buildCatalogue();
  return built;
}

}  // namespace lum
