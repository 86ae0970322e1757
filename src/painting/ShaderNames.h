#pragma once
// The names of a painting's shader functions that are made rather than written out: from its trace fragment's
// stem, with "Direct" for graphics that bind no tables of functions; and the pipeline of one full-screen
// fragment made by that rule.
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lum {

class Pipeline;
class RenderDevice;
struct FunctionTable;

// The trace fragment's name without its closing "TraceFragment", when it is longer than that; else empty.
std::string paintingStem(std::string_view traceFragment);
// The stem followed by `suffix` ("GuideFragment", "SmoothFragment", "TraceGroupsKernel", ...), or empty when the
// trace fragment has no stem.
std::string stemmedName(std::string_view traceFragment, std::string_view suffix);
// The name followed by "Direct": the function a graphics without tables of functions draws instead.
std::string directName(std::string_view name);

// LUM_PAINTING_NO_PART as read on the first call (empty when unset): the one part of a painting ("cast", "plate",
// "cloths", "held", "live", "stirs" or "painted") left out of its frames, to see what that part costs.
const std::string& noPartName();

// The pipeline of one full-screen fragment into a half-float target, its other settings off: with tables on a
// device that binds them, a table pipeline; with tables on one that does not, the fragment's "Direct" variant
// when the device has it, else the fragment itself.
std::shared_ptr<Pipeline> fullscreenPipeline(RenderDevice& device, std::string_view fragment,
                                             std::span<const FunctionTable> tables);

}  // namespace lum
