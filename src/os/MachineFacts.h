#pragma once
// What this computer is made of, as far as the program needs to tell one machine from another when it keeps
// measurements of what the machine can afford: the processor's model, how many processors run, the memory.
#include <cstdint>
#include <string>

namespace lum::os {

struct MachineFacts {
  std::string processor;          // the processor's model name; the architecture's name when it gives none
  unsigned processors = 0;        // logical processors online
  std::uint64_t memoryBytes = 0;  // the memory the system has in all
};

MachineFacts machineFacts();

// The logical processors this process may run on (its affinity, which `taskset` and containers narrow), at
// least one: how many workers a job that fills the machine should start.
unsigned usableProcessors();

}  // namespace lum::os
