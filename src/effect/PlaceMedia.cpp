/*
 * Builds a place's media from the descriptor's flags and the shell's services. The owning pointers
 * stay here, while the context gets raw pointers to the same objects, so the context's pointers
 * last only as long as this object. It also frees the media in a set order, passes phrase ends on,
 * and checks a frame's byte counts before making its texture.
 */
#include "effect/PlaceMedia.h"

#include "effect/Effect.h"
#include "effect/EffectRegistry.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PictureChoice.h"

namespace lum::win {
namespace {

// The texture maker holds `device` by reference, so the device must outlive the wall.
std::unique_ptr<ChosenVideoWall> wallOver(std::shared_ptr<PictureChoice> list, VideoOpener open,
                                          RenderDevice& device) {
  return std::make_unique<ChosenVideoWall>(
      std::move(list), open,
      [&device](const VideoFrameBytes& frame, const VideoFilm& film) { return videoFrameTexture(device, frame, film); },
      PlaceMedia::kVideoHeight, PlaceMedia::kFirstFrameWait);
}

}  // namespace

// This matches the order member destruction would take, with ownVideo_ first and slideshow_ last.
PlaceMedia::~PlaceMedia() {
  ownVideo_.reset();
  videos_.reset();
  slideshow_.reset();
}

void PlaceMedia::open(const EffectDescriptor& descriptor, RenderDevice& device, const LivePlace::Services& services,
                      std::uint32_t launch, EffectContext& context) {
  // A pictureSize of 0 leaves context.photos as it was.
  if (descriptor.pictureSize != 0) {
    // A place that shows pictures always gets a slideshow: when its host keeps no empty one, this stateless one.
    static NoPicturesChosen noPictures;
    context.photos = services.emptyPhotos ? services.emptyPhotos : &noPictures;
    // The chosen slideshow needs both the list and the reader; with either missing, the empty one
    // stays in the context.
    if (services.pictures && services.pictureReader != nullptr) {
      const ChosenOrder order{descriptor.pictureSize, descriptor.shufflePictures != 0, descriptor.dealPictures,
                              descriptor.placeStepsPictures, launch};
      slideshow_ = std::make_unique<ChosenSlideshow>(
          services.pictures, order, services.pictureReader,
          [&device](const ReducedImage& picture) { return slideshowTexture(device, picture); });
      context.photos = slideshow_.get();
    }
  }
  // Only a flag of exactly 1 asks for the wall.
  if (descriptor.usesVideos == 1 && services.userVideos && services.videoReader != nullptr) {
    videos_ = wallOver(services.userVideos, services.videoReader, device);
    context.videos = videos_.get();
  }
  if (descriptor.usesOwnVideo == 1 && services.ownVideos && services.videoReader != nullptr) {
    ownVideo_ = wallOver(services.ownVideos, services.videoReader, device);
    context.ownVideo = ownVideo_.get();
  }
}

void PlaceMedia::phraseEnded() {
  // The program's own film is not touched by a phrase end.
  if (slideshow_) slideshow_->markTurn();
  if (videos_) videos_->retry();
}

std::shared_ptr<Texture> slideshowTexture(RenderDevice& device, const ReducedImage& picture) {
  // Four 2-byte halves a pixel, hence width × 8 bytes a row; a 2×2 picture needs 16 halves.
  if (picture.empty() || picture.halves.size() < std::size_t{picture.width} * picture.height * 4) return nullptr;
  TextureDescription description = describePicture(picture.width, picture.height, PixelFormat::RGBA16Float);
  description.content = {0, 0, double(picture.width), double(picture.height)};
  return device.createTexture(description, picture.halves.data(), std::size_t{picture.width} * 8);
}

std::shared_ptr<Texture> videoFrameTexture(RenderDevice& device, const VideoFrameBytes& frame, const VideoFilm& film) {
  // Four bytes a pixel: 1920×1080 needs 8,294,400 bytes.
  if (frame.width == 0 || frame.height == 0 || frame.bytes.size() < std::size_t{frame.width} * frame.height * 4)
    return nullptr;
  TextureDescription description = describePicture(frame.width, frame.height, PixelFormat::RGBA8sRGB);
  // The film's rectangle is used only when both its width and height are non-zero.
  description.content = film.width != 0 && film.height != 0
                             ? ContentRect{double(film.x), double(film.y), double(film.width), double(film.height)}
                             : ContentRect{0, 0, double(frame.width), double(frame.height)};
  return device.createTexture(description, frame.bytes.data(), std::size_t{frame.width} * 4);
}

}  // namespace lum::win
