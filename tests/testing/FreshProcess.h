#pragma once
// A case whose story changes what lasts as long as the process (a quit signal taken, the place registry built
// from makers of its own) tells that story in a fresh run of its test program: the story meets that state as the
// program has it at its start, whatever cases ran before, and no case after it meets what the story left.
#include <functional>

namespace lum::testing {

// Tells `story` in a child: a GoogleTest death test in its "threadsafe" style, which starts this test program
// again for the calling case alone and, within it, runs the story in place of the call. The child prints each
// check of the story that failed; any failed check fails the calling case, the child's account in its message.
// The child runs the calling case from its start up to the call, so what the case does before the call, it
// does in the child too.
void tellInFreshProcess(const std::function<void()>& story);

}  // namespace lum::testing
