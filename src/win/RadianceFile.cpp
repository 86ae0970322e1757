#include "os/RegularFile.h"
#include "win/RadianceReader.h"

namespace lum {

DecodedImage readRadianceFile(const std::string& path, std::string& reason) {
  using Outcome = os::RegularFileRead::Outcome;
  const os::RegularFileRead file = os::readRegularFile(path, kMostRadianceFileBytes);
  switch (file.outcome) {
    case Outcome::read:
      return readRadiance(file.bytes, reason);
    case Outcome::unopened:
      reason = "it could not be opened (it may be missing)";
      break;
    case Outcome::notRegular:
      reason = "it is not a regular file";
      break;
    case Outcome::tooLarge:
      reason = "it is larger than " + std::to_string(kMostRadianceFileBytes) + " bytes, more than any picture needs";
      break;
    case Outcome::unreadable:
      reason = "it could not be read";
      break;
  }
  return {};
}

}  // namespace lum
