// The videos' tools over this computer: kept apart from ShellVideos, so that its logic builds and is tested
// without the video decoder.
#include <memory>

#include "win/ShellVideos.h"
#include "win/VideoClip.h"

namespace lum::win {
namespace {

// The height a video is tried at: small, since only whether a frame comes out counts.
constexpr std::uint32_t kTryHeight = 144;

bool playsOneFrame(const std::string& path, std::string& why) {
  const std::unique_ptr<VideoClipReader> reader = openVideoClip(path, kTryHeight, why);
  if (!reader) return false;
  const std::unique_ptr<DecodedVideoFrame> frame = reader->readFrame();
  VideoFrameBytes picture;
  if (!frame || !frame->copyPixels(picture)) return false;
  const std::size_t wanted = static_cast<std::size_t>(picture.width) * picture.height * 4;
  return picture.width != 0 && picture.height != 0 && picture.bytes.size() >= wanted;
}

}  // namespace

ChoiceTools videoTools(std::shared_ptr<os::ChoiceDialogs> dialogs) {
  ChoiceTools tools;
  tools.dialogs = std::move(dialogs);
  tools.look = fileSystemLook();
  tools.extensions = videoExtensions;
  tools.opens = playsOneFrame;
  tools.ready = [](std::string& why) { return mediaFoundationReady(&why); };
  return tools;
}

}  // namespace lum::win
