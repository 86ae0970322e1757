#pragma once
// Heavy checks (CTest label slow) run whole when run by hand and trimmed (small sizes, few frames) under
// `./lum test`, which sets LUM_TRIMMED_CHECKS=1 so that every test fits CI's time on two cores.

namespace lum::testing {

bool trimmedRun();

}  // namespace lum::testing
