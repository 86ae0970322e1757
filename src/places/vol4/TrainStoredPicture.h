#pragma once
// The Express's compartment as the program ships it: a 4×4-block ASTC high-dynamic-range picture in the
// resources folder, made into a half-float texture once and kept as half floats in the caches folder. Without a
// usable picture the place traces the compartment instead, so every refusal here is an answer, not a failure.
#include <memory>
#include <string>

namespace lum {

class RenderDevice;
class Texture;

inline constexpr const char* kTrainTag = "TrainEffect 1.0";
inline constexpr const char* kTrainStoredName = "express-compartment.astc";

// The compartment's texture, or empty after one line saying why the compartment is traced. Either folder may be
// empty; an empty caches folder keeps nothing.
std::shared_ptr<Texture> loadTrainStoredPicture(RenderDevice& device, const std::string& resourcesFolder,
                                                const std::string& cachesFolder);

}  // namespace lum
