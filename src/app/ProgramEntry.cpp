// The image's own entry point. It tests the processor before the C run time starts and before any static
// initialiser runs, since everything after it is built for x86-64-v3 and could fault on an older processor.
#include <unistd.h>

#include "app/ProcessorCheck.h"
#include "os/QuitSignals.h"

namespace {
constexpr char refusal[] =
    "Sonorelume cannot run on this computer\n"
    "This computer's processor lacks the AVX2 and FMA instructions that Sonorelume needs, so it cannot start.  "
    "Most processors made since 2015 have them; some low-cost models do not.\n\n"
    "To use Sonorelume, use a computer with a newer processor.\n";
}  // namespace

// Returns only when the processor passes; otherwise the refusal goes to standard error and the process ends
// with exit code 1. A processor that passes has the quit signals caught at once, before the static initialisers
// and the start: a signal that comes while the program starts is kept for its loop, never left to end the
// process by the signal's default action.
extern "C" __attribute__((used, no_sanitize("address", "undefined"))) void lumProcessorAtEntry() {
  if (lum::win::checkProcessor()) {
    lum::os::catchQuitSignals();
    return;
  }
  ssize_t ignored = ::write(STDERR_FILENO, refusal, sizeof(refusal) - 1);
  (void)ignored;
  ::_exit(1);
}

// The loader enters here with the stack as the kernel laid it out and the run time's finaliser in rdx; both
// are handed on untouched to the C run time's own start.
__asm__(
    ".text\n"
    ".globl lumProgramEntry\n"
    ".type lumProgramEntry, @function\n"
    "lumProgramEntry:\n"
    "  mov %rdx, %r12\n"
    "  call lumProcessorAtEntry\n"
    "  mov %r12, %rdx\n"
    "  jmp _start\n"
    ".size lumProgramEntry, .-lumProgramEntry\n");
