/*
 * Lists the place makers of eleven paintings as a static table of name and maker pairs. Nine of
 * them share one template that builds the painting by name through paintingByName. The carp and
 * papyrus paintings have makers of their own.
 */
#include "painting/Volume6Makers.h"

#include <array>

#include "painting/CarpEffect.h"
#include "painting/PaintingEffect.h"
#include "painting/PapyrusEffect.h"

namespace lum {
namespace {

// The name is a template argument, so each painting gets its own plain function with no captured
// state, usable as a function pointer in the table.
template <const char* Name>
std::unique_ptr<EffectModule> makePainting() {
  return paintingByName(Name);
}

// Each array serves both as a table name and as a template argument, so one spelling feeds both.
constexpr char kSpanishLace[] = "spanishlace";
constexpr char kDutchLace[] = "dutchlace";
constexpr char kDelftRoom[] = "delftroom";
constexpr char kLongWater[] = "longwater";
constexpr char kPlunge[] = "plunge";
constexpr char kNightOffice[] = "nightoffice";
constexpr char kCopperKitchen[] = "copperkitchen";
constexpr char kParasol[] = "parasol";
constexpr char kLaBoca[] = "laboca";
constexpr char kCarp[] = "carp";
constexpr char kPapyrus[] = "papyrus";

}  // namespace

std::span<const PlaceMaker> volume6Makers() {
  static constexpr std::array<PlaceMaker, 11> makers = {{
      {kSpanishLace, makePainting<kSpanishLace>},
      {kDutchLace, makePainting<kDutchLace>},
      {kDelftRoom, makePainting<kDelftRoom>},
      {kLongWater, makePainting<kLongWater>},
      {kPlunge, makePainting<kPlunge>},
      {kNightOffice, makePainting<kNightOffice>},
      {kCopperKitchen, makePainting<kCopperKitchen>},
      {kParasol, makePainting<kParasol>},
      {kLaBoca, makePainting<kLaBoca>},
      {kCarp, makeCarp},
      {kPapyrus, makePapyrus},
  }};
  return makers;
}

}  // namespace lum
