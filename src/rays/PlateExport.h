#pragma once
// Writes a baked-lighting plate for a place whose lamp groups a bake has traced: everything is traced again,
// one frame at a time and waited for, by short-lived bakes of the same trace shaders in plate modes, read back
// and written into a working folder that takes the plate's name only once it is complete.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rays/PlateFormat.h"
#include "rays/RaysBake.h"

namespace lum {

struct RaysPlateGroup {
  RaysBake* bake = nullptr;
  RaysPassSettings settings;
  const void* uniforms = nullptr;
  std::uint64_t uniformBytes = 0;
};

bool raysKeepPlate(RenderDevice* device, const void* queue, const std::string& folder, const std::string& placeName,
                   const char* traceFragment, const char* plateFragment, std::span<const RaysPlateGroup> groups,
                   const RaysPassBinds& binds, std::uint64_t mostGroups);
bool raysKeepPlateNoBinds(RenderDevice* device, const void* queue, const std::string& folder,
                          const std::string& placeName, const char* traceFragment, const char* plateFragment,
                          std::span<const RaysPlateGroup> groups, std::uint64_t mostGroups);
bool raysKeepLight(RenderDevice* device, const void* queue, const std::string& folder, const char* traceFragment,
                   int group, const RaysPlateGroup& plateGroup, std::uint64_t plateFloats, const RaysPassBinds& binds,
                   int lightKind, std::string_view layerBase);
bool raysKeepProbes(RenderDevice* device, const void* queue, const std::string& folder, const char* traceFragment,
                    int group, const RaysPlateGroup& plateGroup, const RaysPlateProbeGrid& grid,
                    const RaysPassBinds& binds);
bool raysPlatePass(RenderDevice* device, const void* queue, const std::function<void(const FrameEncoder&)>& encode,
                   std::uint32_t width, std::uint32_t height, std::string_view what, int group, std::uint64_t done,
                   std::uint64_t total, const char* unit);
bool raysPlateDrawnPass(RenderDevice* device, const void* queue, const std::function<void(const FrameEncoder&)>& encode,
                        std::uint32_t width, std::uint32_t height);
std::vector<float> raysPlateDrawn(RenderDevice* device, const void* queue, const char* traceFragment,
                                  const RaysPlateGroup& plateGroup, const RaysPassBinds& binds, int layer,
                                  const RaysPlateShadow& shadow, std::uint32_t width, std::uint32_t height);

bool writePlateSurface(const std::string& folder, const RaysPlateSurface& surface);
bool writePlateTurns(const std::string& folder, const RaysPlateTurns& turns);
void packPlateTurns(std::uint64_t pixels, const std::vector<float>& a, const std::vector<float>& b,
                    const std::vector<float>& c, std::vector<float>& rays, std::vector<float>& shares);
RaysPlateProbeGrid plateProbeGrid(const RaysPlateSurface& surface, int countX, int countY, int countZ);
std::vector<RaysPlateLamp> parsePlateLamps(std::span<const float> values, bool& wrong);

// Removes any old plate at `folder`, then moves the working folder there when complete, else removes it.
bool placePlateFolder(const std::string& folder, bool complete);
// A plate folder may be removed whole only when it names a folder below the root by two parts at least and
// holds nothing but plate.txt and layer files.
bool plateFolderRemovable(const std::string& folder);

}  // namespace lum
