/*
 * Loads the compartment picture from the resources folder. It checks that the picture has a
 * 4×4-block ASTC layout within the device's largest picture side, then hands the bytes to
 * StoredHdrPicture to make the texture with its cache. Either refusal returns null, so the effect
 * traces instead.
 */
#include "places/vol4/TrainStoredPicture.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "os/Log.h"
#include "painting/ReadFileBytes.h"
#include "places/common/AstcFileLayout.h"
#include "places/common/StoredHdrPicture.h"
#include "render/RenderDevice.h"

namespace lum {

std::shared_ptr<Texture> loadTrainStoredPicture(RenderDevice& device, const std::string& resourcesFolder,
                                                const std::string& cachesFolder) {
  const std::string path = resourcesFolder + "/" + kTrainStoredName;
  const std::vector<std::uint8_t> bytes = readFileBytes(path);
  // A missing picture is reported only when verbose, while a malformed one is always logged as an
  // error.
  if (bytes.empty()) {
    if (verbose()) logOut("%s: no stored picture of the compartment at %s: it is traced.\n", kTrainTag, path.c_str());
    return nullptr;
  }
  const std::optional<AstcLayout> layout = fourByFourAstcLayout(bytes, device.limits().largestPictureSide);
  if (!layout) {
    logErr("%s: %s is not a 4 by 4 ASTC picture; the compartment is traced.\n", kTrainTag, path.c_str());
    return nullptr;
  }
  return StoredHdrPicture::makeTexture(device, bytes.data(), *layout, true, cachesFolder, kTrainStoredName);
}

}  // namespace lum
