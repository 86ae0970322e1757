#include "app/Run.h"

namespace lum::win {

int run() { return 0; }

}  // namespace lum::win
