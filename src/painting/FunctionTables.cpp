/*
 * Builds the function tables a painting's trace fragment uses, and decides whether its lamp groups
 * are traced in one kernel pass. paintingFunctionTables returns three tables (things, meets,
 * lamp-on) or none at all, and thingsTableOf picks the things table out of them.
 * groupsAtOnceKernel looks the kernel up on the device, applies tracesGroupsAtOnce, and builds the
 * kernel, logging a line when it is made.
 */
#include "painting/FunctionTables.h"

#include "os/Log.h"
#include "painting/ShaderNames.h"
#include "rays/RaysBake.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr const char* kTag = "PaintingEffect 1.0";
// Lamp groups the one-pass kernel traces at most in a pass.
constexpr int kGroupsAPass = 8;

}  // namespace

std::vector<FunctionTable> paintingFunctionTables(RenderDevice& device, std::string_view traceFragment) {
  const std::string stem = paintingStem(traceFragment);
  // Without a stem or either base function there are no tables at all, so a painting gets all
  // three tables or none.
  if (stem.empty() || !device.hasFunction(stem + "TracedMeets") || !device.hasFunction(stem + "TracedLampOn")) {
    return {};
  }
  FunctionTable things{kThingsSlot, {}};
  numberedFunctions(&device, stem + "Thing", 0, things.functions);
  // Numbered thing functions start at 0 and at least one is needed; the meets and lamp-on tables
  // begin with their unnumbered base name and add numbered ones from 1.
  if (things.functions.empty()) return {};
  FunctionTable meets{kMeetsSlot, {stem + "TracedMeets"}};
  numberedFunctions(&device, stem + "TracedMeets", 1, meets.functions);
  FunctionTable lamps{kLampOnSlot, {stem + "TracedLampOn"}};
  numberedFunctions(&device, stem + "TracedLampOn", 1, lamps.functions);
  return {std::move(things), std::move(meets), std::move(lamps)};
}

std::vector<FunctionTable> thingsTableOf(std::span<const FunctionTable> tables) {
  std::vector<FunctionTable> things;
  for (const FunctionTable& table : tables) {
    if (table.tag == kThingsSlot) things.push_back(table);
  }
  return things;
}

bool tracesGroupsAtOnce(const GroupsAtOnceFacts& facts) {
  // Every condition must hold: the kernel exists, tables are in use, there are at least two
  // groups, they are not kept apart, the output is flat, something is traced and the painting does
  // not swing.
  return facts.kernelExists && facts.functionTables && facts.groups >= 2 && !facts.keptApart && facts.flatOut &&
         !facts.tracesNone && !facts.swings;
}

std::shared_ptr<KernelPipeline> groupsAtOnceKernel(RenderDevice& device, std::string_view traceFragment,
                                                   std::span<const FunctionTable> tables,
                                                   const GroupsAtOnceFacts& facts, const std::string& painting) {
  const std::string kernelName = stemmedName(traceFragment, "TraceGroupsKernel");
  GroupsAtOnceFacts known = facts;
  // Whatever kernelExists the caller passed is replaced by a fresh look-up on the device.
  known.kernelExists = !kernelName.empty() && device.hasFunction(kernelName);
  if (!tracesGroupsAtOnce(known)) return nullptr;
  // With tables, the kernel comes from makeKernelTable instead of being made by its name.
  std::shared_ptr<KernelPipeline> kernel = tables.empty() ? device.makeKernel(kernelName) : device.makeKernelTable();
  // A null kernel is returned as it is, with no log line.
  if (kernel) {
    logOut("%s: %s: its %d groups of lamps traced in one pass, %d at most a pass (%s).\n", kTag, painting.c_str(),
           facts.groups, kGroupsAPass, kernelName.c_str());
  }
  return kernel;
}

}  // namespace lum
