#pragma once
// The hearing's clock: the steady clock read as seconds, the same clock the shell stamps its frames with, so that
// the times of deliveries and frames can be compared.

namespace lum::os {

double soundSeconds();

}  // namespace lum::os
