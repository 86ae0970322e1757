#pragma once
// The scope effects draw one render pass through. It adds nothing to the operations of `EncodeScope`; a pass
// recorded on it replays only onto a `PassScope`.
#include "render/EncodeScope.h"

namespace lum {

class PassScope : public EncodeScope {};

}  // namespace lum
