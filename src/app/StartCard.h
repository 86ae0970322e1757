#pragma once
// The card of words over the lobby's picture, telling the person where they are. It depends only on whether
// any place can be chosen, so the lobby, which asks on each of its frames, sets its words once.
#include "effect/LobbyCard.h"

namespace lum::win {

StartCard startCardText(bool anyPlace);

// The lobby's card source: builds the place rows and fills `out`; `context` is not used.
void startCard(StartCard& out, void* context);

}  // namespace lum::win
