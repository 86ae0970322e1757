/*
 * Uploads a painting's merged models to the graphics device and binds them for tracing. make first
 * rejects devices that cannot trace rays, then has paintingModelsMade gather and merge everything
 * on the CPU. It then creates the sky and map textures, the four storage buffers and, last, the
 * ray structure from the merged points and corners, logging how long uploading and building took.
 * Any failure logs one line and returns null, so whatever was already created is freed with the
 * object. bindTo and bindToKernel attach the same resources at the same ModelSlot numbers, to a
 * render encoder and to a compute kernel respectively.
 */
#include "painting/PaintingModels.h"

#include <chrono>

#include "os/Log.h"
#include "painting/MapLayers.h"
#include "painting/ReadFileBytes.h"
#include "render/EncodeScope.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

using Clock = std::chrono::steady_clock;

// These slot numbers are the ones the shaders read; bindTo and bindToKernel both use them, so
// changing one changes both.
enum ModelSlot : std::uint32_t {
  kStructureSlot = 12,
  kVertexSlot = 13,
  kCornerSlot = 14,
  kTriangleMaterialSlot = 15,
  kMaterialSlot = 16,
  kMapsSlot = 28,
  kSkySlot = 29
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

template <class Element>
std::shared_ptr<Buffer> storageOf(RenderDevice& device, const std::vector<Element>& elements) {
  return device.createStorageBuffer(elements.data(), elements.size() * sizeof(Element));
}

}  // namespace

bool PaintingModels::makeTextures(RenderDevice& device, PaintingModelsMade& made) {
  // Without a sky, a 2×1 picture is made from `none`, whose eight zero halves are two RGBA16Float
  // pixels; the row stride is width × 8 bytes.
  const bool hasSky = !made.sky.empty();
  TextureDescription sky = describePicture(hasSky ? made.sky.width : 2, hasSky ? made.sky.height : 1,
                                           PixelFormat::RGBA16Float);
  const std::uint16_t none[8] = {};
  skyTexture = device.createTexture(sky, hasSky ? static_cast<const void*>(made.sky.pixels.data()) : none,
                                    std::size_t{sky.width} * 8);
  // At least two layers, so that the shaders always read a layered texture: with no maps, opaque black and
  // then transparent black.
  const std::uint32_t side = made.layerSide;
  // With no layers, the first pixel is opaque black, and with layerSide 1 the resize to 8 bytes
  // makes a second, all-zero layer.
  if (made.layerCount == 0) made.layers = {0, 0, 0, 255};
  // With exactly one layer, the resize appends a zeroed second layer of side × side × 4 bytes.
  if (made.layerCount <= 1) made.layers.resize(std::size_t{side} * side * 8, 0);
  TextureDescription maps = describePicture(side, side, PixelFormat::RGBA8sRGB);
  maps.layers = std::max<std::uint32_t>(2, made.layerCount);
  // Rows of RGBA8 are side × 4 bytes long; all layers are passed in one contiguous block.
  mapsTexture = device.createTexture(maps, made.layers.data(), std::size_t{side} * 4);
  if (skyTexture && mapsTexture) return true;
  logErr("%s: its sky or its maps could not be made (%u layers).\n", kModelsTag, made.layerCount);
  return false;
}

bool PaintingModels::makeBuffers(RenderDevice& device, const PaintingModelsMade& made) {
  // Each buffer is sized as element count × element size, taken from the merged vectors.
  vertexBuffer = storageOf(device, made.vertexRecords);
  cornerBuffer = storageOf(device, made.corners);
  triangleMaterialBuffer = storageOf(device, made.triangleMaterials);
  materialBuffer = storageOf(device, made.materials);
  if (vertexBuffer && cornerBuffer && triangleMaterialBuffer && materialBuffer) return true;
  logErr("%s: its models' buffers could not be made.\n", kModelsTag);
  return false;
}

std::unique_ptr<PaintingModels> PaintingModels::make(RenderDevice& device, const std::string& resources,
                                                     const PictureDecoder& decode, const PlaceAssetList& assets,
                                                     const PaintingParameters& view) {
  if (!device.canTraceRays()) {
    logErr("%s: its models are met by rays, and these graphics trace none; the place is not shown here.  A graphics "
           "card that traces rays shows it.\n",
           kModelsTag);
    return nullptr;
  }
  // Reading and decoding happen here, on the CPU, with readFileBytes as the file reader.
  PaintingModelsMade made = paintingModelsMade(resources, assets, view, decode, readFileBytes);
  if (!made.made) {
    logErr("%s: %s.\n", kModelsTag, made.why.c_str());
    return nullptr;
  }
  const Clock::time_point start = Clock::now();
  auto models = std::make_unique<PaintingModels>();
  models->sceneHash = made.sceneHash;
  // The `||` short-circuits, so buffers are not attempted once the textures fail; returning drops
  // `models` together with anything already created.
  if (!models->makeTextures(device, made) || !models->makeBuffers(device, made)) return nullptr;
  const Clock::time_point sent = Clock::now();
  // The points hold three floats per vertex and the corners three indices per triangle, both in
  // merged numbering.
  models->structure = device.makeRayStructure(made.points, made.corners);
  logOut("%s: its models sent to the graphics in %.2f s, their structure built in %.2f s.\n", kModelsTag,
         secondsBetween(start, sent), secondsBetween(sent, Clock::now()));
  if (!models->structure) {
    // Three corners per triangle give the triangle count.
    logErr("%s: its models' structure could not be built (%zu triangles).\n", kModelsTag, made.corners.size() / 3);
    return nullptr;
  }
  models->triangleCount = made.triangleMaterials.size();
  models->materialCount = made.materials.size();
  if (verbose()) {
    logOut("%s: %zu triangles in %d models, %zu materials, %u map layers, sky %s.\n", kModelsTag,
           static_cast<std::size_t>(models->triangleCount), static_cast<int>(made.modelCount),
           static_cast<std::size_t>(models->materialCount), made.layerCount, made.sky.empty() ? "none" : "yes");
  }
  return models;
}

void PaintingModels::bindTo(EncodeScope& scope) const {
  scope.setFragmentRayStructure(structure, kStructureSlot);
  scope.setFragmentBuffer(vertexBuffer, kVertexSlot);
  scope.setFragmentBuffer(cornerBuffer, kCornerSlot);
  scope.setFragmentBuffer(triangleMaterialBuffer, kTriangleMaterialSlot);
  scope.setFragmentBuffer(materialBuffer, kMaterialSlot);
  // The textures are dereferenced without a check, which relies on make having succeeded in
  // makeTextures.
  scope.setTexture(mapsTexture->readView(), kMapsSlot);
  scope.setTexture(skyTexture->readView(), kSkySlot);
}

void PaintingModels::bindToKernel(KernelScope& scope) const {
  scope.setRayStructure(structure, kStructureSlot);
  scope.setBuffer(vertexBuffer, kVertexSlot);
  scope.setBuffer(cornerBuffer, kCornerSlot);
  scope.setBuffer(triangleMaterialBuffer, kTriangleMaterialSlot);
  scope.setBuffer(materialBuffer, kMaterialSlot);
  scope.setTexture(mapsTexture->readView(), kMapsSlot);
  scope.setTexture(skyTexture->readView(), kSkySlot);
}

}  // namespace lum
