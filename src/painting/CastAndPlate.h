#pragma once
// What a painting makes at opening for the live things it moves on the graphics: the cast (a kernel that moves
// its first row of live things, with the buffers it writes, sized by a kernel of its own) and the plate (the
// kernel that lays a picture of the scene as the eye sees it, with a swinging painting's two swing kernels).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/Geometry.h"
#include "render/PipelineDescription.h"

namespace lum {

class Buffer;
class KernelPipeline;
class RenderDevice;
class RenderTarget;
struct LiveThingRow;

// A kernel started ahead at opening, taken by its name; empty when none was.
using KernelMaker = std::function<std::shared_ptr<KernelPipeline>(const char* name)>;

// The table of the painting's thing functions (slot 22), where the graphics have the functions its trace
// fragment's stem names; else none.
std::vector<FunctionTable> thingTable(RenderDevice& device, std::string_view traceFragment);

// A kernel by name: the one started ahead where there is one, else made now, with the table where it has one;
// says so, naming the painting, when it cannot be made.
std::shared_ptr<KernelPipeline> kernelNamed(RenderDevice& device, const char* name,
                                            std::span<const FunctionTable> table, const KernelMaker& ahead,
                                            const std::string& painting);

// What the cast's size kernel writes: its grid for a traced picture of 1920 by 1200 pixels (a, b), the 32-bit
// entries it needs there (c), and 1 in d when the record holds.
struct CastSizeRecord {
  std::uint32_t a = 0, b = 0, c = 0, d = 0;
};
struct CastGrid {
  std::uint32_t width = 0, height = 0;
  std::uint64_t count = 0;
};
// The cast's grid for the traced picture: a valid record scaled from 1920 by 1200, else the record as read.
CastGrid castGridFor(const CastSizeRecord& record, std::uint32_t tracedWidth, std::uint32_t tracedHeight);

struct PaintingCast {
  std::shared_ptr<KernelPipeline> kernel;
  std::shared_ptr<Buffer> still;  // the cast made once, which every trace pass binds
  std::shared_ptr<Buffer> live;   // the cast made again as the row's values change; none for a kept cast
  std::uint32_t width = 0, height = 0;
  bool stillMade = false;
  std::vector<float> values;  // the first row's values the live cast was last made from
  void drop();
};

enum class CastOpening { Opened, RowStilled, Refused };

// The cast of the painting's first row for the traced picture's size. RowStilled: these graphics cannot make a
// cast that needs the thing functions' table, and the row's live things must stay still; Refused: the painting
// cannot open (said why).
CastOpening openCast(PaintingCast& cast, RenderDevice* device, const LiveThingRow* firstRow,
                     std::string_view traceFragment, std::uint32_t tracedWidth, std::uint32_t tracedHeight,
                     const KernelMaker& ahead, const std::string& painting);

struct PaintingPlate {
  std::shared_ptr<KernelPipeline> kernel;
  // The plate laid so far at the picture's size: A the distance the eye meets something at, B its facing and
  // what it is; the rows laid, and the camera they were laid for.
  std::shared_ptr<RenderTarget> targetA, targetB;
  std::uint32_t rowsLaid = 0;
  std::int32_t cameraLaid = -1;
  std::shared_ptr<KernelPipeline> swing, splat;  // a swinging painting's
  std::vector<std::shared_ptr<RenderTarget>> stopPlatesA, stopPlatesB;  // one a stop, made by the frames
  std::vector<std::uint32_t> stopRowsLaid;
  // The picture from the eye now, a lamp group each, made from the two stops around the eye's turn; the two
  // buffers the stops' pictures are splatted into; and whether this frame made the pictures.
  std::vector<std::shared_ptr<RenderTarget>> eyeNow;
  std::array<std::shared_ptr<Buffer>, 2> splats;
  bool eyeReady = false;
  void drop();
};

// The plate the painting's first (else second) row names, and a swinging painting's swing kernels; true also
// when no row names a plate. False, having said why, when the painting cannot open.
// A plate's two pictures of a size, written by kernels; true only when both were made.
bool makePlateTargets(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                      std::shared_ptr<RenderTarget>& targetA, std::shared_ptr<RenderTarget>& targetB);

// The group a kernel over a picture is dispatched in: a row of its width, and as many rows (at most 8) as fit.
GridSize pictureGroup(const KernelPipeline& kernel);

bool openPlate(PaintingPlate& plate, RenderDevice* device, const LiveThingRow* firstRow,
               const LiveThingRow* secondRow, std::string_view traceFragment, bool swings, int stops,
               const std::string& painting);

}  // namespace lum
