#pragma once
// Thread priorities: work nobody waits for runs only when nothing else wants the processor.

namespace lum::os {

// Lowers the calling thread to the least priority the system gives; false when the system refused.
bool lowestPriorityForThisThread();

}  // namespace lum::os
