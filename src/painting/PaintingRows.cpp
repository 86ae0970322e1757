/*
 * Builds the program's fixed tables of paintings and the lookups over them. The framing rows hold
 * lamp-group styles, painted-thing hooks and an optional driven group. The live-thing rows tie a
 * painting to its scene functions, fragments, kernels and, for one row, a cloth. Each table is
 * built once, on its first call, in a function-local static. paintingDescription resets a
 * description and fills it from both tables and from per-painting choices, and paintingRow picks
 * the k-th live row bearing a name, handing it back only when rowUsable accepts it.
 */
#include "painting/PaintingRows.h"

#include <string>

#include "painting/scenes/CloisterScene.h"
#include "painting/scenes/CopperKitchenScene.h"
#include "painting/scenes/DelftRoomScene.h"
#include "painting/scenes/DutchLaceScene.h"
#include "painting/scenes/LaBocaDerrickScene.h"
#include "painting/scenes/LaBocaShipsScene.h"
#include "painting/scenes/LongWaterScene.h"
#include "painting/scenes/NightOfficeScene.h"
#include "painting/scenes/ParasolScene.h"
#include "painting/scenes/PlungeScene.h"
#include "painting/scenes/SpanishLaceScene.h"

namespace lum {
namespace {

using namespace std::string_view_literals;

// A kind 1 style with its three weights (level 0, level 1, nothing heard); every other field keeps
// its default.
LampGroupStyle loud(float a, float b, float c, std::uint8_t flag1 = 0) {
  LampGroupStyle s;
  s.kind = 1, s.a = a, s.b = b, s.c = c, s.flag1 = flag1;
  return s;
}
// Reuses loud and then overrides only the kind, so styled(4, ...) differs from loud(...) by its
// kind alone.
LampGroupStyle styled(std::int32_t kind, float a, float b, float c, std::uint8_t flag1 = 0) {
  LampGroupStyle s = loud(a, b, c, flag1);
  s.kind = kind;
  return s;
}
// A kind 5 style weighted 0 at level 0, 1 at level 1 and 0 when nothing is heard, marked as
// division `turn` of 7, with flag0 set; nightoffice fills its groups 0 to 6 with turns 0 to 6.
LampGroupStyle division(std::uint8_t turn) {
  LampGroupStyle s = styled(5, 0, 1, 0);
  s.turn = turn, s.turns = 7, s.flag0 = 1;
  return s;
}
// valueIndex, smoothstep, phaseSource and pairIndex keep their defaults; the callers below set
// them afterwards where they need them.
PaintedThingHook hook(std::int32_t thing, std::uint8_t kind, std::int32_t levels, ThingBoxFunction box,
                      const char* fragment = nullptr, PhaseFunction phase = nullptr) {
  PaintedThingHook h;
  h.thing = thing, h.kind = kind, h.levels = levels, h.box = box, h.fragment = fragment, h.phase = phase;
  return h;
}

// Only the name and group count are set; groups stay plain with weights 1, gain stays 1, hooks
// keep thing -1, and there is no driven group.
FramingRow plainRow(const char* name, std::int32_t groups) {
  FramingRow row;
  row.name = name;
  row.groupCount = groups;
  return row;
}

// groupCount may exceed the styles set: nightoffice counts 10 groups but sets only 0 to 6, and
// copperkitchen leaves group 1 plain.
const std::array<FramingRow, 12>& framingRows() {
  static const std::array<FramingRow, 12> rows = [] {
    FramingRow wheatfield = plainRow("wheatfield", 2);
    wheatfield.groups[0] = loud(0.7f, 1.2f, 1);
    wheatfield.groups[1] = styled(4, 0.85f, 1.15f, 1);
    FramingRow spanishlace = plainRow("spanishlace", 3);
    spanishlace.groups[0] = loud(1, 2.35f, 1.8f, 1);
    spanishlace.groups[1] = loud(3, 3, 3);
    spanishlace.groups[2] = styled(4, 1, 2.35f, 1.8f);
    spanishlace.gain = 2.5f;
    FramingRow delftroom = plainRow("delftroom", 8);
    // Groups 0 to 4 share one style.
    for (int g = 0; g < 5; ++g) delftroom.groups[g] = loud(1.1f, 0.97f, 1);
    delftroom.groups[5] = delftroom.groups[6] = loud(0.45f, 1.05f, 1);
    delftroom.groups[7] = loud(0.8f, 1.1f, 0);
    delftroom.groups[7].plainPass = 1;
    delftroom.gain = 0.25f;
    // hooks[0] stays at its default, thing -1.
    delftroom.hooks[1] = hook(9, 1, 16, delftRoomThing9Box);
    delftroom.hooks[1].smoothstep = 1;
    delftroom.hooks[2] = hook(10, 1, 1, delftRoomPaintedBox, "delftRoomPaintedFragment", delftRoomPaintedAspect);
    FramingRow nightoffice = plainRow("nightoffice", 10);
    for (std::uint8_t g = 0; g < 7; ++g) nightoffice.groups[g] = division(g);
    nightoffice.hooks[0] = hook(1, 2, 6, nightOfficeThing1Box);
    nightoffice.hooks[1] = hook(11, 0, 1, nightOfficeThing11Box);
    // The first live row's value 37 turns this thing.
    nightoffice.hooks[1].valueIndex = 37;
    nightoffice.hooks[2] =
        hook(10, 1, 1, nightOfficeCalendarBox, "nightOfficeCalendarFragment", nightOfficeCalendarAspect);
    FramingRow copperkitchen = plainRow("copperkitchen", 4);
    copperkitchen.groups[0] = styled(2, 0.4f, 1.45f, 1, 1);
    copperkitchen.groups[2] = styled(4, 0.5f, 1.4f, 1, 1);
    copperkitchen.groups[3] = loud(0.3f, 1.8f, 1, 1);
    copperkitchen.gain = 2.5f;
    FramingRow dutchlace = plainRow("dutchlace", 3);
    dutchlace.hooks[2] = hook(7, 1, 1, dutchLacePaintedBox, "dutchLacePaintedFragment", dutchLacePaintedAspect);
    FramingRow cloister = plainRow("cloister", 2);
    cloister.hooks[2] = hook(0, 1, 1, cloisterPaintedBox, "cloisterPaintedFragment");
    // Group 1 takes its factor from cloisterSunShade.
    cloister.drivenGroup = 1;
    cloister.groupDriver = cloisterSunShade;
    // The list must hold exactly 12 rows to fill the array, and each row built above appears in it
    // once.
    return std::array<FramingRow, 12>{
        plainRow("bluehour", 3), cloister,    dutchlace,   delftroom,   plainRow("longwater", 3), wheatfield,
        plainRow("nightpiece", 4), plainRow("ginkgobowl", 2), spanishlace, plainRow("gardentable", 2),
        nightoffice, copperkitchen};
  }();
  return rows;
}

// Only the counts, names and divisor are set here; the scene functions come later through
// withScene.
LiveThingRow row(const char* name, std::uint32_t thing, std::uint32_t values, const char* fragment,
                 std::int32_t wakeCount, std::int32_t divisor) {
  LiveThingRow r;
  r.name = name, r.thing = thing, r.valueCount = values, r.fragment = fragment, r.wakeCount = wakeCount;
  r.divisor = divisor;
  return r;
}

// The lacemaker's curtain, blown by the music from the window behind it.
const ClothRow& dutchLaceCurtain() {
  static const ClothRow row = [] {
    ClothRow r;
    // The curtain's thing, mesh maker, settings and live function; its steps below are the fewest
    // per frame, each a sixtieth of a second.
    r.thing = 6, r.maker = dutchLaceCurtainMake, r.settings = dutchLaceCurtainSettings, r.live = dutchLaceCurtainLive;
    r.steps = 32;
    // On the processor its steps were about a third of the painting's frame and its cover's layers about a sixth:
    // there it takes half the steps, its folds a little softer, and its cover, which holds only which fold shades
    // which and no lace, is drawn at half the sides.
    r.processorSteps = 16, r.processorCoverDivisor = 2;
    r.seenVertex = "dutchLaceCurtainSeenVertex", r.seenFragment = "dutchLaceCurtainSeenFragment";
    r.box = dutchLaceCurtainBox;
    r.coverVertex = "dutchLaceCurtainCoverVertex", r.coverFragment = "dutchLaceCurtainCoverFragment";
    return r;
  }();
  return row;
}

// Sets all four functions at once, so a later call replaces earlier ones; rowUsable accepts a row
// whose live is null as long as liveFull is set.
void withScene(LiveThingRow& row, ThingBoxFunction box, ThingBoxFunction reach, LiveFunction live,
               LiveFullFunction liveFull = nullptr) {
  row.box = box, row.reachBox = reach, row.live = live, row.liveFull = liveFull;
}

// The program's fifteen live-thing rows.
const std::array<LiveThingRow, 15>& liveRows() {
  // The code below addresses rows by their index in this list, so reordering the list means
  // renumbering every r[i]. Rows sharing a name, such as the two nightoffice rows, are told apart
  // only by their order, which paintingRow's k counts.
  static const std::array<LiveThingRow, 15> rows = [] {
    std::array<LiveThingRow, 15> r{
        row("dutchlace", 8, 32, "dutchLaceLiveFragment", 0, 1),
        row("plunge", 0, 21, "plungeLiveFragment", 0, 1),
        row("nightoffice", 3, 50, "nightOfficeDeskLiveFragment", 0, 1),
        row("nightoffice", 3, 50, "nightOfficeLetteringLiveFragment", 0, 1),
        row("copperkitchen", 9, 7, "copperKitchenFlameFragment", 3, 1),
        row("copperkitchen", 1, 13, "copperKitchenKettleFragment", 6, 1),
        row("parasol", 0, 13, "parasolCloudsFragment", 1, 2),
        row("parasol", 1, 23, "parasolWomanFragment", 3, 2),
        row("spanishlace", 2, 13, "spanishLaceFlameFragment", 3, 2),
        row("spanishlace", 11, 18, "spanishLaceTopFragment", 6, 2),
        row("laboca", 3, 39, "laBocaLiveFragment", 11, 1),
        row("laboca", 1, 20, "laBocaDerrickFragment", 0, 1),
        row("longwater", 1, 2, "longWaterJetFragment", 1, 2),
        row("longwater", 6, 35, "longWaterLifeFragment", 4, 2),
        row("delftroom", 1, 14, "delftRoomLiveFragment", 4, 1)};
    r[0].plateKernel = "dutchLacePlateKernel", r[0].oneAndSmaller = true;
    r[0].fragmentVariant = "dutchLaceLiveNearFragment";
    withScene(r[0], dutchLaceLiveBox, dutchLaceLiveReach, dutchLaceLive);
    // Points at the curtain's static row, which lasts as long as the program.
    r[0].cloth = &dutchLaceCurtain();
    // The two nightoffice rows have only the fuller live function and no reach box.
    withScene(r[2], nightOfficeDeskBox, nullptr, nullptr, nightOfficeFullLive);
    withScene(r[3], nightOfficeLetteringBox, nullptr, nullptr, nightOfficeFullLive);
    r[1].castKernel = "plungeCast", r[1].castSizeKernel = "plungeCastSize";
    withScene(r[1], plungeLiveBox, plungeLiveReach, plungeLive, plungeFullLive);
    // Fields set before or after withScene do not clash, since withScene touches only the four
    // functions.
    r[5].keepCount = 8;
    withScene(r[4], copperKitchenFlameBox, nullptr, copperKitchenFlameLive);
    withScene(r[5], copperKitchenKettleBox, copperKitchenKettleReach, nullptr, copperKitchenKettleFullLive);
    r[6].castKernel = "parasolKeptCast", r[6].castSizeKernel = "parasolKeptSize";
    r[6].castKept = r[6].alwaysAwake = true;
    withScene(r[6], cornerBox, wholePictureBox, parasolCloudsLive);
    r[7].castKept = true;
    withScene(r[7], parasolWomanBox, parasolWomanReach, parasolWomanLive);
    // wakeIndex is set on this row only; every other row keeps -1.
    r[8].wakeIndex = 7;
    withScene(r[8], spanishLaceFlameBox, spanishLaceFlameReach, spanishLaceFlameLive);
    withScene(r[9], spanishLaceTopBox, nullptr, spanishLaceTopLive, spanishLaceTopFullLive);
    r[10].castKernel = "laBocaKeptCast", r[10].castSizeKernel = "laBocaKeptSize", r[10].castKept = true;
    r[10].fragmentVariant = "laBocaLiveHalfFragment", r[10].divisorVariant = 2;
    withScene(r[10], laBocaShipsBox, laBocaShipsReach, laBocaShipsLive);
    r[11].alwaysAwake = true, r[11].divisorVariant = 2;
    withScene(r[11], cornerBox, laBocaDerrickReach, laBocaDerrickLive, laBocaDerrickFullLive);
    r[12].keepCount = 1;
    r[13].alwaysAwake = true, r[13].keepCount = 26;
    withScene(r[12], longWaterJetBox, nullptr, longWaterJetLive);
    withScene(r[13], longWaterLifeBox, longWaterLifeReach, nullptr, longWaterLifeLive);
    // Only the delftroom row is drawn ungathered; it and the dutchlace row are the only ones with
    // a plate kernel.
    r[14].keepCount = 4, r[14].drawnUngathered = true;
    r[14].plateKernel = "delftRoomPlateKernel", r[14].oneAndSmaller = true;
    withScene(r[14], delftRoomLiveBox, delftRoomLiveReach, delftRoomLive);
    return r;
  }();
  return rows;
}

// Pointers into liveRows' static array, giving descriptions the pointer-to-pointer view they hold;
// built once, and valid for the program's life.
const std::array<const LiveThingRow*, 15>& liveRowList() {
  static const std::array<const LiveThingRow*, 15> list = [] {
    std::array<const LiveThingRow*, 15> l{};
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = &liveRows()[i];
    return l;
  }();
  return list;
}

}  // namespace

const FramingRow* framingRowByName(std::string_view name) {
  // Every name in the table is 8 ("cloister", "bluehour") to 13 ("copperkitchen") characters long,
  // so any other length cannot match.
  if (name.size() < 8 || name.size() > 13) return nullptr;
  for (const FramingRow& row : framingRows()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// The same nine names that the live-thing rows carry; a painting given live rows must be added
// here too.
bool paintingHasLiveThings(std::string_view name) {
  for (std::string_view slug : {"plunge"sv, "laboca"sv, "parasol"sv, "delftroom"sv, "longwater"sv, "dutchlace"sv,
                                "spanishlace"sv, "nightoffice"sv, "copperkitchen"sv}) {
    if (name == slug) return true;
  }
  return false;
}

PaintingDescription& paintingDescription(PaintingDescription& out, const char* name) {
  // Resetting first keeps nothing from an earlier use of `out`; the name keeps the caller's
  // pointer, so that string must outlive the description.
  out = PaintingDescription{};
  out.name = name != nullptr ? name : "";
  const std::string_view slug = out.name;
  out.framingRow = framingRowByName(slug);
  // Every description gets the whole list of 15 rows, not only its own; paintingRow picks a
  // painting's rows by name.
  out.liveThingRows = liveRowList().data();
  out.liveThingRowCount = liveRowList().size();
  out.shipped = paintingHasLiveThings(slug);
  // Paintings with no live things get no rays.
  out.raysAtMost = out.shipped ? 256 : 0;
  // Only laboca has a held fragment, with a count of 38.
  if (slug == "laboca") out.heldFragment = "laBocaHeldFragment", out.heldCount = 38;
  // The ships' draw reads two dozen boxes, two dozen waves and the smoke's puffs at every pixel of the water, most
  // of a frame on the processor: there the ships and the derrick are drawn at half the picture's size each way, on
  // the longest two thirds of the waves.
  // The lacemaker's live draw covers the whole picture for her curtain, and looking for her sixteen bobbins at
  // every pixel of it was about a third of her frame there: there they are looked for only near them.
  out.variantOnProcessor = slug == "laboca" || slug == "dutchlace";
  out.smooths = true;
  out.dropsSettledFilms = slug == "nightoffice" || slug == "copperkitchen";
  // longwater settles at 0.5 and every other painting at 0.6; spanishlace and longwater compose
  // every second frame.
  out.settleValue = slug == "longwater" ? 0.5 : 0.6;
  out.composeEvery = slug == "spanishlace" || slug == "longwater" ? 2 : 1;
  return out;
}

// E.g. the copperkitchen flame row passes: thing 9 is below 24, its 7 values lie in 1..64, its
// wakeCount 3 is at most 7, its divisor is 1, and it has a box, a live function and a fragment.
bool rowUsable(const LiveThingRow& row) {
  return row.thing < 24 && row.valueCount >= 1 && row.valueCount <= 64 && row.box != nullptr &&
         (row.live != nullptr || row.liveFull != nullptr) && row.fragment != nullptr && *row.fragment != '\0' &&
         (row.fragmentVariant == nullptr || *row.fragmentVariant != '\0') && row.wakeCount >= 0 &&
         row.wakeCount <= static_cast<std::int32_t>(row.valueCount) && row.divisor >= 1 && row.divisor <= 4;
}

// E.g. a device without the flag that draws with the processor draws variants for laboca and
// dutchlace, but not for nightoffice.
bool drawsRowVariants(const PaintingDescription& description, bool deviceFlag, bool processor) {
  return deviceFlag || (processor && description.variantOnProcessor);
}

// With liveRowList, name "nightoffice" and k 1 give r[3], the lettering row. A null list, null
// entries and unnamed rows never match.
const LiveThingRow* paintingRow(std::string_view name, int k, const LiveThingRow* const* rows, std::size_t count) {
  int seen = 0;
  for (std::size_t i = 0; i < count && rows != nullptr; ++i) {
    const LiveThingRow* row = rows[i];
    if (row == nullptr || std::string_view(row->name != nullptr ? row->name : "") != name) continue;
    // seen is compared before it is incremented; when the k-th match is not usable the result is
    // null, and no later match is tried.
    if (seen++ == k) return rowUsable(*row) ? row : nullptr;
  }
  return nullptr;
}

}  // namespace lum
