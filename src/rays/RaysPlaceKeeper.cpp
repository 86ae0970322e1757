/*
 * Works out keys for a place's baked pictures and tries to take them up from two keepers: the
 * place's own kept folder and a shipped bake. `open` builds a key template from a shader key,
 * dice, picture count and bounces, and opens both keepers; `lookForShipped` polls a lookup hook on
 * a countdown for a shipped folder; `takeUp`, once a picture for each film size, sizes the bake's
 * film and asks each open keeper in turn.
 */
#include "rays/RaysPlaceKeeper.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/Files.h"
#include "os/Log.h"
#include "rays/KeptHash.h"
#include "win/BakesLookup.h"

namespace lum {

namespace {

constexpr std::size_t kLargestKeyFile = 1 << 20;
constexpr std::size_t kLargestLibrary = std::size_t{1} << 30;
constexpr std::int32_t kNeverAgain = INT32_MAX;
constexpr std::int32_t kLookEvery = 60;
constexpr std::int32_t kLookLater = 3600;

// A missing, empty or unreadable library hashes to 0, which means no key.
std::uint64_t libraryHash(const std::string& path) {
  const std::vector<std::byte> bytes = os::readAll(path, kLargestLibrary);
  return bytes.empty() ? 0 : keptHash(bytes.data(), bytes.size());
}

// Read as a decimal number; out of range becomes the largest value, and text with no number gives
// 0, which closes keeping just as a missing key does.
std::uint64_t environmentKey(const char* value) {
  errno = 0;
  const unsigned long long key = std::strtoull(value, nullptr, 10);
  return errno == ERANGE ? UINT64_MAX : key;
}

}  // namespace

// CR LF pairs become LF, a lone CR is kept, reading stops at 1 MiB, and an unreadable file gives
// empty text.
std::string keyFileText(const std::string& path) {
  const std::optional<std::string> read = os::readUpTo(path, kLargestKeyFile);
  std::string text;
  if (!read) return text;
  for (std::size_t i = 0; i < read->size(); ++i) {
    if ((*read)[i] == '\r' && i + 1 < read->size() && (*read)[i + 1] == '\n') continue;
    text.push_back((*read)[i]);
  }
  return text;
}

void RaysPlaceKeeper::open(const std::string& shadersFolder, const std::string& keptRoot, const std::string& placeSet,
                           const std::string& placeName, int count, std::uint64_t dice, int bounces, bool notKept,
                           const std::string& logLabel, const char* keyFileName) {
  // A negative count gives no pictures; each aspect starts at 1.
  const auto pictures = static_cast<std::size_t>(std::max(count, 0));
  kept.assign(pictures, RaysKeeper::Kept{});
  aspects.assign(pictures, 1.0f);
  takenUp = takenFromShipped = 0;
  label = logLabel;
  set = placeSet;
  place = placeName;
  keyTemplate = RaysKeptKey{};
  keyTemplate.name = place;
  const std::string keyFile = keyFileName != nullptr && *keyFileName != '\0' ? keyFileName : "ray_shaders.txt";
  std::uint64_t shaderKey = 0;
  if (!shadersFolder.empty()) {
    // The key file's line comes first and the library's hash only when that gives 0; the
    // environment value below overrides both, even with no shaders folder.
    shaderKey = shaderKeyOf(keyFileText(shadersFolder + "/" + keyFile), place);
    if (shaderKey == 0) shaderKey = libraryHash(shadersFolder + "/shaders.bin");
  }
  if (const char* value = std::getenv("LUM_RAYS_KEY_SHADERS")) shaderKey = environmentKey(value);
  if (!shadersFolder.empty() && shaderKey == 0) {
    logErr("%s: its shaders have no key here (%s/%s names no line for it), so no bake of it is taken up and it is "
           "traced.\n",
           label.c_str(), shadersFolder.c_str(), keyFile.c_str());
  }
  keyTemplate.shaderKey = shaderKey;
  keyTemplate.dice = dice;
  keyTemplate.groupCount = static_cast<std::uint32_t>(pictures);
  keyTemplate.bounces = static_cast<std::uint32_t>(std::max(bounces, 0));
  const char* keptFolderValue = std::getenv("LUM_RAYS_KEPT_FOLDER");
  const std::string keptFolder = keptFolderPath(keptFolderValue != nullptr ? keptFolderValue : keptRoot, set, place);
  keepAsked = std::getenv("LUM_RAYS_KEEP") != nullptr;
  // The own keeper is opened closed, with an empty folder, whenever any of these holds, and never
  // in keep mode here.
  const bool closed = notKept || keptFolder.empty() || shaderKey == 0 || pictures == 0;
  own.open(device, queue, closed ? std::string() : keptFolder, label, false);
  if (keepAsked) {
    logOut("%s: kept in \"%s\"; keeps=%d, shaders=%llu.\n", label.c_str(), own.folder.c_str(), own.canTakeUp() ? 1 : 0,
           static_cast<unsigned long long>(shaderKey));
  }
  // The shipped keeper stays closed until a folder is named; a set but empty variable keeps it
  // closed.
  shipped.open(device, queue, std::string(), label + " (shipped)", false);
  if (const char* value = std::getenv("LUM_RAYS_SHIPPED_FOLDER")) {
    openShipped(*value != '\0' ? keptFolderPath(value, set, place) : std::string());
  }
}

void RaysPlaceKeeper::openShipped(const std::string& folder) {
  shipped.open(device, queue, keyTemplate.shaderKey != 0 ? folder : std::string(), label + " (shipped)", false);
  // Clearing the tried sizes lets `takeUp` try every picture again against the new folder.
  for (RaysKeeper::Kept& picture : kept) picture.triedWidth = picture.triedHeight = 0;
  logOut("%s: a shipped bake opened in \"%s\"; keeps=%d.\n", label.c_str(), folder.c_str(), shipped.canTakeUp() ? 1 : 0);
}

bool RaysPlaceKeeper::lookForShipped() {
  if (placeBakesHook == nullptr || keyTemplate.shaderKey == 0 || shipped.canTakeUp() || kept.empty()) return false;
  if (lookCountdown == kNeverAgain) return false;
  // After a look, the next 60 calls only count down and the 61st looks again; a later answer waits
  // 3600 calls, and a never answer stops looking for good.
  if (lookCountdown > 0) {
    --lookCountdown;
    return false;
  }
  lookCountdown = kLookEvery;
  const PlaceBakesLookup found = placeBakesHook(set, place);
  if (!found.folder.empty()) {
    fetchFailed = false;
    fetchDone = fetchTotal = -1;
    openShipped(found.folder);
    return shipped.canTakeUp();
  }
  // Progress counts are kept only when the answer is neither later nor never; otherwise both read
  // -1.
  lookCountdown = found.never ? kNeverAgain : found.later ? kLookLater : kLookEvery;
  if (found.later && !found.never) fetchFailed = true;
  const bool flagged = found.later || found.never;
  fetchDone = flagged ? -1 : found.first;
  fetchTotal = flagged ? -1 : found.second;
  if (found.never) logOut("%s: this copy carries no bake of it, so it is traced here.\n", label.c_str());
  return false;
}

RaysKeptKey RaysPlaceKeeper::keyFor(int index, std::uint32_t filmWidth, std::uint32_t filmHeight) const {
  RaysKeptKey key = keyTemplate;
  key.groupIndex = static_cast<std::uint32_t>(index);
  key.width = filmWidth;
  key.height = filmHeight;
  // An index out of range uses aspect 1; hashing the aspect's four bytes makes the key differ for
  // each picture shape.
  const float aspect = index >= 0 && static_cast<std::size_t>(index) < aspects.size() ? aspects[index] : 1.0f;
  unsigned char bytes[4];
  std::memcpy(bytes, &aspect, 4);
  key.sceneHash = keptHash(bytes, 4);
  return key;
}

void RaysPlaceKeeper::takeUp(RaysBake& bake, int index, const FrameEncoder& encoder, const RaysPassSettings& settings,
                             float aspect, const RaysSize& size, const void* uniforms, std::size_t uniformBytes) {
  // The own folder is tried only without `ownClock`, unless keeping was asked for.
  const bool tryOwn = own.isOpen() && (!ownClock || keepAsked);
  const bool tryShipped = shipped.isOpen();
  if (!tryOwn && !tryShipped) return;
  if (index < 0 || static_cast<std::size_t>(index) >= kept.size()) return;
  const RaysSize film = filmSizeFor(encoder.size.width, encoder.size.height, settings.divisor);
  aspects[index] = aspect;
  RaysKeeper::Kept& picture = kept[index];
  // Each picture is tried once for each film size, so a failed take-up is not repeated every
  // frame.
  if (picture.triedWidth == film.width && picture.triedHeight == film.height) return;
  picture.triedWidth = film.width;
  picture.triedHeight = film.height;
  // Encoding with a time step of 0 gives the bake its film at this size, which the keepers require
  // to match the key before they read.
  bake.encodeWithoutBinds(encoder, settings, aspect, 0.0, uniforms, uniformBytes);
  const RaysKeptKey key = keyFor(index, film.width, film.height);
  bool ownTaken = false, shippedTaken = false;
  if (tryOwn && encoder.passes != nullptr) ownTaken = own.takeUp(bake, picture, key, size, *encoder.passes);
  // The shipped bake is tried after the own one and replaces it only when it holds more rays a
  // pixel than the progress just uploaded.
  if (tryShipped && encoder.passes != nullptr) shippedTaken = shipped.takeUp(bake, picture, key, size, *encoder.passes);
  if (shippedTaken) ++takenFromShipped;
  if (!ownTaken && !shippedTaken) return;
  ++takenUp;
  logOut("%s: picture %d of %zu taken up%s at %u by %u: %llu rays a pixel, %.1f seconds of building.\n", label.c_str(),
         index + 1, kept.size(), shippedTaken ? " from the shipped bake" : "", film.width, film.height,
         static_cast<unsigned long long>(bake.progress.raysPerPixel), bake.progress.seconds);
}

}  // namespace lum
