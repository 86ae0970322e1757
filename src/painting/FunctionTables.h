#pragma once
// A painting's tables of shader functions, made from its trace fragment's stem where the tracer is written with
// them, and the rule that traces its lamp groups together in one kernel pass. Graphics without tables of
// functions compile the tables whole, so there the tables only choose which pipelines are made and how.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/PipelineDescription.h"

namespace lum {

class KernelPipeline;
class RenderDevice;

constexpr std::int32_t kThingsSlot = 22;
constexpr std::int32_t kMeetsSlot = 20;
constexpr std::int32_t kLampOnSlot = 21;

// Slot 22 (stem "Thing" 0, 1, ...), slot 20 (stem "TracedMeets", then numbered from 1) and slot 21 (stem
// "TracedLampOn", numbered likewise), in that order; none without a stem, without both of the stem's "TracedMeets"
// and "TracedLampOn", or without its "Thing0".
std::vector<FunctionTable> paintingFunctionTables(RenderDevice& device, std::string_view traceFragment);
// The slot-22 table alone (the one the pipelines made ahead and the live draws take), or none.
std::vector<FunctionTable> thingsTableOf(std::span<const FunctionTable> tables);

// What decides whether the lamp groups are traced together.
struct GroupsAtOnceFacts {
  bool kernelExists = false;    // the stem's "TraceGroupsKernel"
  bool functionTables = false;  // the graphics bind tables of functions
  int groups = 0;
  bool keptApart = false;  // LUM_PAINTING_GROUPS_APART
  bool flatOut = false;     // LUM_PAINTING_FLAT_OUT
  bool tracesNone = false;  // the painting shows the pictures beside the program
  bool swings = false;
};
bool tracesGroupsAtOnce(const GroupsAtOnceFacts& facts);

// The kernel that traces the lamp groups together, with the painting's tables, and the line that says so; empty
// where the rule says no or it cannot be made (then each group is traced by its own bake's passes). Whether the
// kernel exists is asked of the graphics here, whatever `facts` says.
std::shared_ptr<KernelPipeline> groupsAtOnceKernel(RenderDevice& device, std::string_view traceFragment,
                                                   std::span<const FunctionTable> tables,
                                                   const GroupsAtOnceFacts& facts, const std::string& painting);

}  // namespace lum
