/*
 * Lists volume 5's eleven places, each name paired with the function that builds its effect, such
 * as "terminal" with makeTerminal.
 */
#include "places/vol5/Volume5Makers.h"

#include <array>

#include "places/vol5/ArrivalEffect.h"
#include "places/vol5/CoachEffect.h"
#include "places/vol5/CrossingEffect.h"
#include "places/vol5/DepartureEffect.h"
#include "places/vol5/FlightDeckEffect.h"
#include "places/vol5/FormationEffect.h"
#include "places/vol5/LocomotiveEffect.h"
#include "places/vol5/NarrowsEffect.h"
#include "places/vol5/PlazaEffect.h"
#include "places/vol5/StationEffect.h"
#include "places/vol5/TerminalEffect.h"

namespace lum {

std::span<const PlaceMaker> volume5Makers() {
  // The static array outlives every call, so the returned span stays valid, and its entries keep
  // the order written here. Being constexpr, the array needs no start-up work.
  static constexpr std::array<PlaceMaker, 11> makers = {{{"narrows", makeNarrows},
                                                         {"plaza", makePlaza},
                                                         {"locomotive", makeLocomotive},
                                                         {"formation", makeFormation},
                                                         {"coach", makeCoach},
                                                         {"flightdeck", makeFlightDeck},
                                                         {"station", makeStation},
                                                         {"terminal", makeTerminal},
                                                         {"crossing", makeCrossing},
                                                         {"departure", makeDeparture},
                                                         {"arrival", makeArrival}}};
  return makers;
}

}  // namespace lum
