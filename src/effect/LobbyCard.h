#pragma once
// The card of words the lobby shows over its picture, telling the person where they are. The shell hands the
// lobby a source for it once at start-up; the lobby asks the source in each of its frames.
#include <string>

namespace lum::win {

struct StartCard {
  std::string title;  // the heading
  std::string action;  // a button line; may be empty
  std::string body;  // one sentence under the heading
};

}  // namespace lum::win

namespace lum {

// Fills the card it is given; `context` is the pointer the source was registered with.
using LobbyCardSource = void (*)(win::StartCard& out, void* context);

// Keeps the source and its context for the lobby; a null source takes it away.
void setLobbyCardSource(LobbyCardSource source, void* context);

// Asks the kept source for the card; false, leaving `out`, when none is kept.
bool lobbyCard(win::StartCard& out);

}  // namespace lum
