#include "app/Run.h"

#include "app/Shell.h"
#include "os/QuitSignals.h"

namespace lum::win {

int run() {
  // The session ending and the window's close arrive as signals (caught from the program's entry on; here again
  // for a run entered otherwise); the loop sees them on its next pass and the shutdown runs in its own order.
  os::catchQuitSignals();
  Shell shell;
  return shell.run();
}

}  // namespace lum::win
