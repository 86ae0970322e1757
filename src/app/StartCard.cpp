/*
 * Picks the lobby card's words by whether any place row exists; the card source works them out
 * again on each call.
 */
#include "app/StartCard.h"

#include "app/PlaceRows.h"

namespace lum::win {

StartCard startCardText(bool anyPlace) {
  if (anyPlace) return {"Your places are open", "", "Choose one from the Places menu."};
  return {"No place is ready yet", "", "No place in this copy could be opened."};
}

void startCard(StartCard& out, void* /*context*/) { out = startCardText(!placeRows().rows.empty()); }

}  // namespace lum::win
