/*
 * Checks one render pass description and records it with Vulkan dynamic rendering. runRenderPass
 * clears the frame's scratch PreparedPass and runs PassChecks through preparePass; at the first
 * broken rule it reports the reason and records nothing. Otherwise it records a barrier over the
 * tracked buffers, then a barrier over the pass's pictures built by fillPictureUses, then begins
 * rendering with attachments from fillAttachments. It then maps input attachments when a colour
 * target is read in place and hands a fresh VulkanEncodeScope to the caller's function before
 * ending rendering. Each scratch vector and string in the frame is reused from pass to pass, so
 * each is cleared or overwritten before use.
 */
#include "render/vulkan/RenderPassRunner.h"

#include <algorithm>
#include <numeric>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/EncodeScope.h"
#include "render/vulkan/FrameImpl.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/FrameScratch.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// The load byte's values; loadOp and keepsContents treat any other value as keeping the contents,
// like kLoadKeep.
constexpr std::uint8_t kLoadKeep = 0, kLoadClear = 1, kLoadDontCare = 2;

std::string quoted(const PictureRecord& picture) { return "'" + picture.label + "'"; }

bool isDepthFormat(PixelFormat format) {
  return format == PixelFormat::Depth32Float || format == PixelFormat::Depth16Unorm ||
         format == PixelFormat::Depth32FloatStencil8;
}

bool isStencilFormat(PixelFormat format) {
  return format == PixelFormat::Stencil8 || format == PixelFormat::Depth32FloatStencil8;
}

// Any byte but clear or don't-care keeps the contents, so 0, and also an unexpected 7, mean load,
// while 1 and 2 do not.
bool keepsContents(std::uint8_t load) { return load != kLoadClear && load != kLoadDontCare; }

template <typename T>
bool addOnce(std::vector<T>& set, T item) {
  // A linear search, so a duplicate is neither stored nor treated as an error here; callers that
  // must refuse a picture named twice test the false result.
  if (std::find(set.begin(), set.end(), item) != set.end()) return false;
  set.push_back(item);
  return true;
}

// Checks the rules of one pass, in order, and builds its prepared record; the first rule broken is the reason.
class PassChecks {
 public:
  // Holds references only, so the device, description and pass must outlive the checks;
  // preparePass makes and drops it within one call.
  PassChecks(const DeviceState& device, const RenderPassDescription& description, PreparedPass& pass)
      : device_(device), description_(description), pass_(pass) {}

  bool run(std::string& reason) {
    // The label is set before any check, so a refused pass can still be named in its report.
    if (description_.label.empty()) {
      pass_.label = "(unnamed)";
    } else {
      pass_.label = description_.label;
    }
    // The && stops at the first failed check, and the order matters: counts, tilesOnly and reads
    // rely on the pictures that colours and depthAndStencil have put in pass_.
    const bool passes = colours() && depthAndStencil() && counts() && tilesOnly() && reads() && buffersWritten();
    // On success the caller's reason is left untouched.
    if (!passes) reason = reason_;
    return passes;
  }

 private:
  // Keeps the reason and returns false so that every check can end with return refuse(...).
  bool refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // Takes one colour, depth or stencil target; a missing target is taken as none.
  bool takeTarget(const RenderTarget* target, const char* kind, PictureRecord*& picture) {
    // Cleared first, so a caller sees a null picture both for a missing target and after a
    // refusal.
    picture = nullptr;
    if (target == nullptr) return true;
    PictureRecord* record = targetPicture(*target);
    if (record == nullptr) return refuse(std::string("its ") + kind + " target was not made by this Vulkan device");
    // A description of 0 samples or 0 layers counts as 1, so it matches a target of 1.
    const std::uint32_t samples = std::max<std::uint32_t>(record->description.samples, 1);
    const std::uint32_t layers = std::max<std::uint32_t>(record->layers, 1);
    const auto named = [&] { return std::string("its ") + kind + " target is " + record->label; };
    // A width of 0, as left by PreparedPass::clear, means no target was taken yet; the first
    // target fixes size, samples and layers and every later one must match them, so a 4-sample
    // 1920 by 1080 colour target with a 1-sample 1920 by 1080 depth target is refused for its
    // samples.
    if (pass_.width == 0) {
      pass_.width = record->description.width;
      pass_.height = record->description.height;
      pass_.samples = samples;
      pass_.layers = layers;
    } else if (record->description.width != pass_.width || record->description.height != pass_.height) {
      return refuse(named() + ", and every target of one pass must be the same size");
    } else if (samples != pass_.samples) {
      return refuse(named() + ", and every target of one pass must hold as many samples a pixel");
    } else if (layers != pass_.layers) {
      return refuse(named() + ", and every target of one pass must hold as many layers (RenderPassDescription)");
    }
    // Catches the same picture named twice, for example as colour 0 and colour 1; depthAndStencil
    // skips this call when one picture is named as both depth and stencil.
    if (!addOnce(pass_.targetPictures, record)) return refuse(quoted(*record) + " is named twice among its targets");
    picture = record;
    return true;
  }

  bool colours() {
    // Index i also indexes colorAttachments in loadsKept, fillPictureUses and fillAttachments, so
    // colourPictures, colourFormats and resolvePictures each get one entry per attachment, in
    // order.
    for (std::size_t i = 0; i < description_.colorAttachments.size(); ++i) {
      const auto& attachment = description_.colorAttachments[i];
      // Unlike a missing depth or stencil target, a colour attachment without a target is refused
      // rather than taken as none.
      if (attachment.target == nullptr) return refuse("a colour attachment has no target");
      PictureRecord* picture = nullptr;
      if (!takeTarget(attachment.target, "colour", picture)) return false;
      if (!isColourFormat(picture->description.format)) return refuse(quoted(*picture) + " is not a colour target");
      // The attachment's index is passed because it becomes its bit in inPlaceMask.
      if (attachment.readInPlace && !readInPlace(i, *picture)) return false;
      PictureRecord* resolve = nullptr;
      if (attachment.resolveTarget != nullptr && !takeResolve(*attachment.resolveTarget, *picture, resolve)) {
        return false;
      }
      pass_.colourPictures.push_back(picture);
      pass_.colourFormats.push_back(static_cast<std::uint8_t>(picture->description.format));
      // A null entry is pushed when nothing is resolved, keeping resolvePictures parallel to
      // colourPictures.
      pass_.resolvePictures.push_back(resolve);
    }
    return true;
  }

  bool readInPlace(std::size_t i, const PictureRecord& picture) {
    if (!device_.facts.localRead) {
      return refuse("it reads " + quoted(picture) + " in place, which needs " + localReadMessage(device_));
    }
    // This bound also keeps the shift 1u << i below within the mask.
    if (i >= kTargetsInPlace) {
      return refuse("it reads its colour target " + std::to_string(i) + " (" + quoted(picture) +
                    ") in place, and only the first 4 can be (render/vulkan/VulkanBindings.h): put it among the "
                    "first");
    }
    if (picture.readableInPlace == 0) {
      return refuse("it reads " + quoted(picture) + " in place, and " + device_.facts.deviceName +
                    " cannot read a target of that format so; the effect must draw it its second way, which reads "
                    "a copy");
    }
    // Colour target 2 read in place, for example, sets bit 4 of the mask.
    pass_.inPlaceMask |= 1u << i;
    return true;
  }

  // A resolve target must match its own colour target; it is not compared with the rest of the pass.
  bool takeResolve(const RenderTarget& target, const PictureRecord& colour, PictureRecord*& resolve) {
    resolve = targetPicture(target);
    if (resolve == nullptr) return refuse("a target it resolves into was not made by this Vulkan device");
    const TextureDescription& from = colour.description;
    const TextureDescription& to = resolve->description;
    // A sample count of 0 on the resolve target passes as one; a 4-sample RGBA8 800 by 600 target
    // resolves into a 1-sample RGBA8 800 by 600 target, and anything else is refused.
    if (from.samples < 2 || to.samples > 1 || from.format != to.format || from.width != to.width ||
        from.height != to.height) {
      return refuse("it resolves " + quoted(colour) + " into " + quoted(*resolve) +
                    "; a target of several samples resolves into one of one sample, of its format and size");
    }
    // Adding the resolve target makes it count as drawn into, so it cannot also be sampled, is
    // checked by tilesOnly, and may not appear twice.
    if (!addOnce(pass_.targetPictures, resolve)) return refuse(quoted(*resolve) + " is named twice among its targets");
    return true;
  }

  bool depthAndStencil() {
    const RenderTarget* depth = description_.depth.target;
    const RenderTarget* stencil = description_.stencil.target;
    // The same pointer for both is the only way a combined depth-stencil picture is accepted.
    const bool namedAsBoth = depth != nullptr && depth == stencil;
    if (!takeTarget(depth, "depth", pass_.depthPicture)) return false;
    // Sharing the depth picture, instead of calling takeTarget again, keeps addOnce from refusing
    // it as named twice.
    if (namedAsBoth) {
      pass_.stencilPicture = pass_.depthPicture;
    } else if (!takeTarget(stencil, "stencil", pass_.stencilPicture)) {
      return false;
    }
    const PictureRecord* depthPicture = pass_.depthPicture;
    const PictureRecord* stencilPicture = pass_.stencilPicture;
    if (depthPicture != nullptr && !isDepthFormat(depthPicture->description.format)) {
      return refuse("its depth target " + quoted(*depthPicture) +
                    " is not Depth32Float, Depth16Unorm or Depth32FloatStencil8");
    }
    if (stencilPicture != nullptr && !isStencilFormat(stencilPicture->description.format)) {
      return refuse("its stencil target " + quoted(*stencilPicture) + " is not Stencil8 or Depth32FloatStencil8");
    }
    if (namedAsBoth) return true;
    if (depthPicture != nullptr && stencilPicture != nullptr) {
      return refuse(
          "it has a depth target and a separate stencil target, which Vulkan cannot draw into at once (it wants "
          "both in one picture: Depth32FloatStencil8, named as both)");
    }
    const PictureRecord* alone = depthPicture != nullptr ? depthPicture : stencilPicture;
    // Depth32FloatStencil8 named only as depth, or only as stencil, is refused; it passes only
    // through the namedAsBoth return above.
    if (alone != nullptr && alone->description.format == PixelFormat::Depth32FloatStencil8) {
      return refuse(
          "it names depth and stencil in one picture as its depth or its stencil alone; a pass names that target "
          "as both");
    }
    return true;
  }

  bool counts() {
    // Empty here means no colour, depth, stencil or resolve target was given.
    if (pass_.targetPictures.empty()) return refuse("it has no target to draw into");
    if (pass_.colourPictures.size() > device_.properties.limits.maxColorAttachments) {
      return refuse("it draws into more colour targets than these graphics allow");
    }
    return true;
  }

  // True when any attachment that uses the picture loads its contents; a resolve picture matches
  // none of these, so it never counts as loaded.
  bool loadsKept(const PictureRecord* picture) const {
    for (std::size_t i = 0; i < pass_.colourPictures.size(); ++i) {
      if (pass_.colourPictures[i] == picture && keepsContents(description_.colorAttachments[i].load)) return true;
    }
    if (picture == pass_.depthPicture && keepsContents(description_.depth.load)) return true;
    return picture == pass_.stencilPicture && keepsContents(description_.stencil.load);
  }

  bool tilesOnly() {
    for (const PictureRecord* picture : pass_.targetPictures) {
      // A tile-only picture may be cleared or left undefined at the start of the pass, but not
      // loaded.
      if (picture->description.tileOnly != 0 && loadsKept(picture)) {
        return refuse(quoted(*picture) + " lives only in the graphics' tiles and so cannot be loaded");
      }
    }
    return true;
  }

  bool reads() {
    for (const RenderTarget* target : description_.reads) {
      // A null entry gets the same refusal as a target from another device.
      PictureRecord* picture = target == nullptr ? nullptr : targetPicture(*target);
      if (picture == nullptr) return refuse("a target it reads was not made by this Vulkan device");
      if (picture->sampled == 0) {
        return refuse("it reads " + quoted(*picture) + ", which was made to be drawn into only, never read");
      }
      // drawsInto covers resolve targets too, since they are in targetPictures.
      if (pass_.drawsInto(picture)) {
        return refuse("it both samples and draws into " + quoted(*picture) +
                      "; a fragment that reads its own target reads it in place (ColorAttachment::readInPlace), "
                      "never by sampling it");
      }
      // A picture listed twice among the reads is kept once without complaint.
      addOnce(pass_.readPictures, picture);
    }
    return true;
  }

  bool buffersWritten() {
    for (Buffer* buffer : description_.buffersWritten) {
      // Only buffers of the TrackedBuffer type are accepted; any other Buffer is refused.
      auto* tracked = dynamic_cast<TrackedBuffer*>(buffer);
      if (tracked == nullptr) {
        return refuse(
            "it declares a buffer its draws write that is not one the frame graph keeps track of; a buffer a draw "
            "writes is made by ComputeDevice::createStorageBuffer");
      }
      // writtenBuffers holds each written buffer's VkBuffer once, in the same order as
      // writtenTracked, for PreparedPass::writes.
      if (addOnce(pass_.writtenTracked, tracked)) pass_.writtenBuffers.push_back(tracked->buffer());
    }
    return true;
  }

  const DeviceState& device_;
  const RenderPassDescription& description_;
  PreparedPass& pass_;
  std::string reason_;
};

// Lists what the barrier needs for each picture: sampled reads first, then each colour target
// followed by its resolve target, then depth and stencil. The last field marks a use whose earlier
// contents may be discarded because the pass clears them or does not care about them.
void fillPictureUses(const RenderPassDescription& description, const PreparedPass& pass,
                     std::vector<PictureUse>& uses) {
  uses.clear();
  for (PictureRecord* picture : pass.readPictures) {
    // Sampled pictures are read-only at the vertex and fragment stages, and their contents are
    // never discarded.
    uses.push_back({picture, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL,
                    VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                    VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, false});
  }
  for (std::size_t i = 0; i < pass.colourPictures.size(); ++i) {
    const bool inPlace = (pass.inPlaceMask >> i & 1u) != 0;
    PictureUse use{pass.colourPictures[i], VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL,
                   VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                   VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                   !keepsContents(description.colorAttachments[i].load)};
    // A target read in place takes the local-read layout and adds fragment-stage input attachment
    // reads; fillAttachments picks the same layout from the same mask bit, and the two must agree.
    if (inPlace) {
      use.layout = VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR;
      use.stages |= VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
      use.access |= VK_ACCESS_2_INPUT_ATTACHMENT_READ_BIT;
    }
    uses.push_back(use);
    if (pass.resolvePictures[i] != nullptr) {
      // A resolve target is only written, at the colour output stage, and is always marked
      // discardable.
      uses.push_back({pass.resolvePictures[i], VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL,
                      VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, true});
    }
  }
  const auto depthUse = [](PictureRecord* picture, bool discard) {
    return PictureUse{picture, VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL,
                      VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
                      VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                      discard};
  };
  const bool depthKept = keepsContents(description.depth.load);
  const bool stencilKept = keepsContents(description.stencil.load);
  // One combined picture gets a single use, discardable only when neither aspect keeps its
  // contents: a cleared depth with a loaded stencil is not discarded.
  if (pass.depthPicture != nullptr && pass.depthPicture == pass.stencilPicture) {
    uses.push_back(depthUse(pass.depthPicture, !depthKept && !stencilKept));
  } else {
    if (pass.depthPicture != nullptr) uses.push_back(depthUse(pass.depthPicture, !depthKept));
    if (pass.stencilPicture != nullptr) uses.push_back(depthUse(pass.stencilPicture, !stencilKept));
  }
}

// Every tracked buffer is brought to the state draws read it in, or, for the buffers this pass writes, to the
// state its shaders read and write them in.
void barrierBuffers(const PassFrame& frame, VkCommandBuffer commands, const PreparedPass& pass,
                    std::string_view label) {
  DeviceState& device = frame.recorder.context();
  std::vector<TrackedBufferUse>& uses = frame.scratch.bufferUses;
  uses.clear();
  {
    // The lock covers both adding the pass's written buffers and walking device.tracked; the
    // barrier itself is recorded after it is released, from the copied uses.
    std::lock_guard lock(device.trackedLock);
    // The written buffers are inserted first, so they are in the set walked just below.
    for (TrackedBuffer* buffer : pass.writtenTracked) device.tracked.insert(buffer);
    // Every tracked buffer gets a use, not only those this pass writes, so the barrier spans the
    // whole tracked set.
    for (TrackedBuffer* buffer : device.tracked) {
      const bool written = std::find(pass.writtenTracked.begin(), pass.writtenTracked.end(), buffer) !=
                           pass.writtenTracked.end();
      const BufferUse use = written ? BufferUse{VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT |
                                                    VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                                                VK_ACCESS_2_SHADER_STORAGE_READ_BIT |
                                                    VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT}
                                    : buffer->drawUse();
      uses.push_back({buffer, use.stages, use.access});
    }
  }
  // Nothing is recorded when no buffer is tracked.
  if (!uses.empty()) frame.recorder.barrier(commands, {}, uses, label);
}

std::uint32_t clearUint(float value) {
  // Catches NaN as well as zero and negatives, since any comparison with NaN is false; -1 and NaN
  // both give 0.
  if (!(value > 0.0f)) return 0;
  // Compared in double because a float cannot hold 4294967295 exactly; 5e9 clamps to 4294967295,
  // and 3.7 truncates to 3 below.
  if (static_cast<double>(value) > 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

VkClearValue colourClear(PixelFormat format, const std::array<float, 4>& colour) {
  VkClearValue value{};
  // Only these three unsigned formats take integer clear values; every other colour format takes
  // the floats as given.
  if (format == PixelFormat::R16Uint || format == PixelFormat::R32Uint || format == PixelFormat::R8Uint) {
    for (int c = 0; c < 4; ++c) value.color.uint32[c] = clearUint(colour[c]);
  } else {
    for (int c = 0; c < 4; ++c) value.color.float32[c] = colour[c];
  }
  return value;
}

// Colours refers to the frame's scratch vector; the depth and stencil records start with only
// their type set and keep default values when the pass has no such target.
struct Attachments {
  std::vector<VkRenderingAttachmentInfo>& colours;
  VkRenderingAttachmentInfo depth = vkRecord<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
  VkRenderingAttachmentInfo stencil =
      vkRecord<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
};

void fillAttachments(const RenderPassDescription& description, const PreparedPass& pass, Attachments& out) {
  out.colours.clear();
  for (std::size_t i = 0; i < pass.colourPictures.size(); ++i) {
    const auto& attachment = description.colorAttachments[i];
    auto info = vkRecord<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    info.imageView = pass.colourPictures[i]->view;
    // Must match the layout fillPictureUses moved the picture into.
    info.imageLayout = (pass.inPlaceMask >> i & 1u) != 0 ? VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR
                                                         : VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    if (pass.resolvePictures[i] != nullptr) {
      // A resolve averages the samples of each pixel.
      info.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
      info.resolveImageView = pass.resolvePictures[i]->view;
      info.resolveImageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    }
    info.loadOp = loadOp(attachment.load);
    info.storeOp = storeOp(attachment.store);
    info.clearValue = colourClear(pass.colourPictures[i]->description.format, attachment.clearColor);
    out.colours.push_back(info);
  }
  const auto& depth = description.depth;
  const auto& stencil = description.stencil;
  if (pass.depthPicture != nullptr) {
    out.depth.imageView = pass.depthPicture->view;
    out.depth.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    out.depth.loadOp = loadOp(depth.load);
    out.depth.storeOp = storeOp(depth.store);
    // The depth record carries clearStencil too.
    out.depth.clearValue.depthStencil = {depth.clearDepth, depth.clearStencil};
  }
  if (pass.stencilPicture != nullptr) {
    const bool namedAsBoth = pass.stencilPicture == pass.depthPicture;
    out.stencil.imageView = pass.stencilPicture->view;
    out.stencil.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    out.stencil.loadOp = loadOp(stencil.load);
    out.stencil.storeOp = storeOp(stencil.store);
    // When one picture is both, the stencil record uses the depth's clear depth so the two records
    // agree: depth.clearDepth 1.0 and stencil.clearDepth 0.0 give 1.0 in both.
    out.stencil.clearValue.depthStencil = {namedAsBoth ? depth.clearDepth : stencil.clearDepth,
                                           stencil.clearStencil};
  }
}

void beginRendering(const PassFrame& frame, const RenderPassDescription& description, const PreparedPass& pass,
                    VkCommandBuffer commands) {
  // The attachment records must stay alive until vkCmdBeginRendering returns; the colours live in
  // frame scratch and depth and stencil in this local.
  Attachments attachments{frame.scratch.colourAttachments};
  fillAttachments(description, pass, attachments);
  auto rendering = vkRecord<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
  // The render area is the whole size fixed by the first target taken.
  rendering.renderArea = {{0, 0}, {pass.width, pass.height}};
  rendering.layerCount = pass.layers;
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(attachments.colours.size());
  rendering.pColorAttachments = attachments.colours.data();
  rendering.pDepthAttachment = pass.depthPicture != nullptr ? &attachments.depth : nullptr;
  rendering.pStencilAttachment = pass.stencilPicture != nullptr ? &attachments.stencil : nullptr;
  vkCmdBeginRendering(commands, &rendering);
}

// Every colour attachment is its own input attachment index once any is read in place.
void mapInputAttachments(const DeviceState& device, const PreparedPass& pass, std::vector<std::uint32_t>& indices,
                         VkCommandBuffer commands) {
  // Nothing is mapped when no target is read in place or the device has no function for it.
  if (pass.inPlaceMask == 0 || device.setInputAttachmentIndices == nullptr) return;
  indices.resize(pass.colourPictures.size());
  // Colour attachment i becomes input index i, so three colours give {0, 1, 2}.
  std::iota(indices.begin(), indices.end(), 0u);
  VkRenderingInputAttachmentIndexInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_RENDERING_INPUT_ATTACHMENT_INDEX_INFO_KHR;
  info.colorAttachmentCount = static_cast<std::uint32_t>(indices.size());
  info.pColorAttachmentInputIndices = indices.data();
  device.setInputAttachmentIndices(commands, &info);
}

}  // namespace

VkAttachmentLoadOp loadOp(std::uint8_t load) {
  if (load == kLoadClear) return VK_ATTACHMENT_LOAD_OP_CLEAR;
  if (load == kLoadDontCare) return VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  return VK_ATTACHMENT_LOAD_OP_LOAD;
}

VkAttachmentStoreOp storeOp(std::uint8_t store) {
  return store == 0 ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
}

// Width 0 lets the next check take its first target as the pass's size; samples and layers return
// to 1.
void PreparedPass::clear() {
  label.clear();
  colourPictures.clear();
  colourFormats.clear();
  depthPicture = nullptr;
  stencilPicture = nullptr;
  readPictures.clear();
  targetPictures.clear();
  writtenBuffers.clear();
  writtenTracked.clear();
  inPlaceMask = 0;
  width = 0;
  height = 0;
  samples = 1;
  layers = 1;
  resolvePictures.clear();
}

bool PreparedPass::reads(const PictureRecord* picture) const {
  return std::find(readPictures.begin(), readPictures.end(), picture) != readPictures.end();
}

bool PreparedPass::drawsInto(const PictureRecord* picture) const {
  return std::find(targetPictures.begin(), targetPictures.end(), picture) != targetPictures.end();
}

bool PreparedPass::writes(VkBuffer buffer) const {
  return std::find(writtenBuffers.begin(), writtenBuffers.end(), buffer) != writtenBuffers.end();
}

bool preparePass(const DeviceState& device, const RenderPassDescription& description, PreparedPass& pass,
                 std::string& reason) {
  return PassChecks(device, description, pass).run(reason);
}

void reportPassNotDrawn(DeviceState& device, const std::string& label, const std::string& reason) {
  device.refuse("The pass '" + label + "' was not drawn: " + reason + ".  This is a fault in the program.");
}

void runRenderPass(const PassFrame& frame, VkCommandBuffer commands, const RenderPassDescription& description,
                   const std::function<void(EncodeScope&)>& pass) {
  DeviceState& device = frame.recorder.context();
  PreparedPass& prepared = frame.scratch.prepared;
  // Needed because the checks append to the reused vectors and take width 0 as no target yet.
  prepared.clear();
  std::string reason;
  if (!preparePass(device, description, prepared, reason)) {
    // prepared.label is already set, because PassChecks::run sets it before any check.
    reportPassNotDrawn(device, prepared.label, reason);
    return;
  }
  std::string& label = frame.scratch.passLabel;
  // Built in a scratch string, reusing its storage from pass to pass.
  label.assign("pass '").append(prepared.label).append("'");
  // Both barriers are recorded before vkCmdBeginRendering, so the buffers and pictures are in
  // their states before rendering begins.
  barrierBuffers(frame, commands, prepared, label);
  fillPictureUses(description, prepared, frame.scratch.pictureUses);
  frame.recorder.barrier(commands, frame.scratch.pictureUses, {}, label);
  // The debug label is opened only when the function is loaded and closed by endLabel after
  // rendering ends.
  if (device.beginLabel != nullptr) {
    auto debugLabel = vkRecord<VkDebugUtilsLabelEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT);
    debugLabel.pLabelName = prepared.label.c_str();
    device.beginLabel(commands, &debugLabel);
  }
  beginRendering(frame, description, prepared, commands);
  mapInputAttachments(device, prepared, frame.scratch.inputIndices, commands);
  {
    // The scope lives in its own block so it is destroyed before vkCmdEndRendering.
    VulkanEncodeScope scope(frame, commands, prepared);
    scope.resetDynamicState();
    // With an empty function the pass still begins and ends rendering, so its clears and stores
    // still happen.
    if (pass) pass(scope);
  }
  vkCmdEndRendering(commands);
  if (device.endLabel != nullptr) device.endLabel(commands);
}

void runRenderPass(FrameImpl& frame, VkCommandBuffer commands, const PassStep& step) {
  // Gathers the frame's parts into one PassFrame for the call below; it is used only for this
  // call.
  const PassFrame lent{frame, frame.support(), frame.descriptorPools(), frame.notes(), frame.scratch()};
  runRenderPass(lent, commands, step.description, step.pass);
}

}  // namespace lum::vulkan::detail
