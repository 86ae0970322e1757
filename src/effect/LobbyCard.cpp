/*
 * Keeps one lobby-card source and its context behind a mutex in a function-local static.
 * `lobbyCard` copies both under the lock and calls the source after releasing it, so the source
 * may register another without blocking on this lock.
 */
#include "effect/LobbyCard.h"

#include <mutex>

namespace lum {
namespace {

struct KeptSource {
  std::mutex lock;
  LobbyCardSource source = nullptr;
  void* context = nullptr;
};

KeptSource& kept() {
  static KeptSource held;
  return held;
}

}  // namespace

void setLobbyCardSource(LobbyCardSource source, void* context) {
  KeptSource& held = kept();
  std::lock_guard guard(held.lock);
  held.source = source;
  held.context = context;
}

bool lobbyCard(win::StartCard& out) {
  LobbyCardSource source = nullptr;
  void* context = nullptr;
  {
    KeptSource& held = kept();
    std::lock_guard guard(held.lock);
    source = held.source;
    context = held.context;
  }
  if (source == nullptr) return false;
  source(out, context);
  return true;
}

}  // namespace lum
