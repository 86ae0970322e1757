#pragma once
// A painting's 3D models on the graphics: the structure rays meet, the vertex, corner, triangle-material and
// material buffers the shaders read where a ray meets a model, the layered texture of their maps and the sky.
// Made once when a painting opens its assets; bound into its trace pass and its plate kernel.
#include <cstdint>
#include <memory>
#include <string>

#include "painting/PaintingModelsMade.h"

namespace lum {

class Buffer;
class EncodeScope;
class KernelScope;
class RayStructure;
class RenderDevice;
class Texture;

class PaintingModels {
 public:
  // The painting's models for `view` (its first view), or empty after one log line. `resources` is the app's
  // resources folder; `decode` its picture decoder. Blocks until done.
  static std::unique_ptr<PaintingModels> make(RenderDevice& device, const std::string& resources,
                                              const PictureDecoder& decode, const PlaceAssetList& assets,
                                              const PaintingParameters& view);

  // Binds the structure at 12, the four buffers at 13 to 16, the maps at 28 and the sky at 29.
  void bindTo(EncodeScope& scope) const;
  void bindToKernel(KernelScope& scope) const;

  std::shared_ptr<Texture> skyTexture;
  std::shared_ptr<Texture> mapsTexture;
  std::shared_ptr<RayStructure> structure;
  std::shared_ptr<Buffer> vertexBuffer;
  std::shared_ptr<Buffer> cornerBuffer;
  std::shared_ptr<Buffer> triangleMaterialBuffer;
  std::shared_ptr<Buffer> materialBuffer;
  std::uint64_t triangleCount = 0;
  std::uint64_t materialCount = 0;
  std::uint64_t sceneHash = 0;

 private:
  bool makeTextures(RenderDevice& device, PaintingModelsMade& made);
  bool makeBuffers(RenderDevice& device, const PaintingModelsMade& made);
};

}  // namespace lum
