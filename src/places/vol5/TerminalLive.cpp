// Terminal B's two passes of its own each frame: the record pass, which writes this frame's moments of the
// fountain into the valves' record, and the live pass, which draws the hall, the suitcases, the pool and the
// water over the baked hall into the live frame.
#include <algorithm>
#include <cmath>

#include "places/vol5/TerminalEffect.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"
#include "win/VideoWall.h"

namespace lum {

namespace {

// Rows in the valves' record, matching the fountain's 512 record rows; record() wraps its draws at
// this row.
constexpr std::uint32_t kRecordSide = 512;

// The live frame is marked readable. The other targets are tile-only, and the live pass matches
// this by never loading or storing them.
std::shared_ptr<RenderTarget> liveTarget(RenderDevice& device, PixelSize size, PixelFormat format, bool tileOnly) {
  TextureDescription description = describePicture(size.width, size.height, format);
  if (tileOnly) {
    description.tileOnly = 1;
  } else {
    description.read = 1;
  }
  return device.createRenderTarget(description);
}

void putBoard(TerminalLiveBlock& block, int at, const std::array<float, 2>& board) {
  block.values[std::size_t(at)] = board[0];
  block.values[std::size_t(at) + 1] = board[1];
}

void putRect(TerminalLiveBlock& block, int at, float left, float top, float width, float height) {
  const std::size_t i = std::size_t(at);
  block.values[i] = left;
  block.values[i + 1] = top;
  block.values[i + 2] = width;
  block.values[i + 3] = height;
}

// A height of 0 gives an aspect of 0, which terminalBoard turns into a zero board.
float aspectOf(const Texture& picture) {
  const TextureDescription& d = picture.description();
  return d.height > 0 ? float(d.width) / float(d.height) : 0.0f;
}

}  // namespace

// The first pass clears the record even when there are no rows to write. Later frames skip the
// pass when there are no rows, and recordCleared_ is set only once a pass has opened.
void TerminalEffect::record(const FrameEncoder& encoder) {
  if (!record_ || encoder.passes == nullptr || (fountain_.rows == 0 && recordCleared_)) return;
  PassDescription pass;
  pass.label = "Terminal B's record";
  ColorAttachment colour;
  colour.target = record_.get();
  colour.load = recordCleared_ ? LoadAction::Load : LoadAction::Clear;
  pass.colorAttachments.assign(1, colour);
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pass);
  if (!scope) return;
  recordCleared_ = true;
  const std::uint32_t first = fountain_.firstRow, rows = fountain_.rows;
  // Rows past the end wrap to the top. With first at 500 and 20 rows, it draws rows 500-511 and
  // then rows 0-7, each through its own scissor.
  const std::uint32_t before = std::min(rows, kRecordSide - first);
  const auto draw = [&](std::uint32_t y, std::uint32_t height) {
    scope->setScissor(PixelRect{0, y, kRecordSide, height});
    scope->setPipeline(recordPipeline_);
    scope->setUniforms(fountainBlock_.values.data(), sizeof fountainBlock_);
    scope->drawFullscreenTriangle();
  };
  if (before > 0) draw(first, before);
  if (rows > before) draw(0, rows - before);
}

// Targets are rebuilt only when the size changes, which also marks nothing drawn. If any of the
// four targets fails, frame_ is dropped so the next frame tries again.
bool TerminalEffect::makeLiveTargets(PixelSize size) {
  if (frame_ && frame_->description().width == size.width && frame_->description().height == size.height) {
    return true;
  }
  drawn_ = false;
  frame_ = liveTarget(*device_, size, PixelFormat::RGBA16Float, false);
  if (!frame_) return false;
  attachments_ = {liveTarget(*device_, size, PixelFormat::RGBA32Float, true),
                  liveTarget(*device_, size, PixelFormat::RGBA32Float, true),
                  liveTarget(*device_, size, PixelFormat::R8Unorm, true)};
  if (!attachments_[0] || !attachments_[1] || !attachments_[2]) {
    frame_.reset();
    return false;
  }
  return true;
}

// Both rects start as the full picture and both pictures are cleared each frame. A source that
// shows nothing therefore leaves the boards empty and kShown at 0.
void TerminalEffect::fillBoards(TerminalLiveBlock& block) {
  putRect(block, TerminalLiveBlock::kCurrentRect, 0, 0, 1, 1);
  putRect(block, TerminalLiveBlock::kPreviousRect, 0, 0, 1, 1);
  currentPicture_.reset();
  previousPicture_.reset();
  // While a slide changes, the incoming slide is current and the outgoing one fades as previous.
  // The rect (0, 1, 1, -1) reads the picture flipped top to bottom.
  if (shown_ == 1 && slideshow_ != nullptr) {
    const SlideshowFrame frame = slideshow_->frame();
    const bool changing = frame.incoming != nullptr;
    currentPicture_ = changing ? frame.incoming : frame.current;
    previousPicture_ = changing ? frame.current : nullptr;
    if (!currentPicture_) return;
    putRect(block, TerminalLiveBlock::kCurrentRect, 0, 1, 1, -1);
    putRect(block, TerminalLiveBlock::kPreviousRect, 0, 1, 1, -1);
    const std::array<float, 2> board = terminalBoard(aspectOf(*currentPicture_));
    putBoard(block, TerminalLiveBlock::kCurrentBoard, board);
    putBoard(block, TerminalLiveBlock::kPreviousBoard,
             previousPicture_ ? terminalBoard(aspectOf(*previousPicture_)) : board);
    block.values[TerminalLiveBlock::kShown] = 1;
    block.values[TerminalLiveBlock::kFade] = previousPicture_ ? frame.fade : 0.0f;
  } else if (shown_ == 2 && videos_ != nullptr) {
    currentPicture_ = videos_->currentFrame();
    if (!currentPicture_) return;
    const TextureDescription& d = currentPicture_->description();
    // The content rect is scaled to the texture's size: 1080 visible rows out of 1088 give a
    // height of about 0.993.
    const double w = d.width < 2 ? 1.0 : double(d.width), h = d.height == 0 ? 1.0 : double(d.height);
    const ContentRect& visible = d.content;
    if (visible.width > 0 && visible.height > 0) {
      putRect(block, TerminalLiveBlock::kCurrentRect, float(visible.x / w), float(visible.y / h),
              float(visible.width / w), float(visible.height / h));
    }
    const double aspect = visible.height > 0 ? visible.width / visible.height : w / h;
    putBoard(block, TerminalLiveBlock::kCurrentBoard, terminalBoard(aspect));
    block.values[TerminalLiveBlock::kShown] = 1;
  }
}

void TerminalEffect::live(const FrameEncoder& encoder) {
  // Nothing is drawn until the record has been cleared once and the baked hall has a film.
  if (!caseBuffer_ || encoder.passes == nullptr || encoder.size.empty() || !recordCleared_ || !record_ ||
      !bake_.film) {
    return;
  }
  const PixelSize size = scaledSize(encoder.size.width, encoder.size.height, pictureShare_);
  if (!makeLiveTargets(size)) return;
  const std::size_t used = cases_.pack(std::span<std::uint8_t, TerminalCases::kBufferBytes>(caseBytes_.data(),
                                                                                           caseBytes_.size()),
                                       beatClock_, leashEverywhere_, (partsLeftOut_ & kLeaveCasesOut) != 0);
  // If the upload fails, the frame is skipped before any pass opens.
  if (!caseBuffer_->update(caseBytes_.data(), used)) return;
  PassDescription pass;
  pass.label = "Terminal B's frame";
  ColorAttachment colour;
  colour.target = frame_.get();
  colour.load = LoadAction::DontCare;
  pass.colorAttachments.push_back(colour);
  // The three scratch targets are neither loaded nor stored, so their contents never enter or
  // leave this pass.
  for (const std::shared_ptr<RenderTarget>& attachment : attachments_) {
    ColorAttachment tile;
    tile.target = attachment.get();
    tile.load = LoadAction::DontCare;
    tile.store = StoreAction::DontCare;
    tile.readInPlace = 1;
    pass.colorAttachments.push_back(tile);
  }
  for (const RenderTarget* read : {bake_.shownPicture(), record_.get(), probe_.shownPicture()}) {
    if (read != nullptr) pass.reads.push_back(read);
  }
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pass);
  // A failed pass completes the buffer's frame at once; a finished pass does this later through
  // whenDone.
  if (!scope) {
    caseBuffer_->frameCompleted();
    return;
  }
  scope->setViewport(0, 0, size.width, size.height);
  frameSize_ = {float(size.width), float(size.height)};
  scope->setFragmentBuffer(caseBuffer_, 1);
  const bool hall = bake_.bindShown(*scope, 0);
  scope->setTexture(record_->readView(), 1);
  TerminalLiveBlock block;
  block.values[TerminalLiveBlock::kAspect] = aspect_;
  // The row the next moment will be written to, one past the newest row.
  block.values[TerminalLiveBlock::kRecordRow] = float(fountain_.momentsRecorded % TerminalFountain::kRecordRows);
  block.values[TerminalLiveBlock::kHeight] = float(std::max<std::uint32_t>(size.height, 1));
  block.values[TerminalLiveBlock::kOne] = 1;
  block.values[TerminalLiveBlock::kLevel] = std::clamp(fountain_.level, 0.0f, 1.0f);
  block.values[TerminalLiveBlock::kProbe] = probe_.bindShown(*scope, 2) ? 1.0f : 0.0f;
  // kShaderParts keeps bits 0-9 and 12, so bits 10 and 11 (kStopBakes and kLeaveCasesOut) never
  // reach the shaders.
  block.values[TerminalLiveBlock::kLeftOut] = float(partsLeftOut_ & kShaderParts);
  std::copy(fountain_.colour.begin(), fountain_.colour.end(), block.values.begin() + TerminalLiveBlock::kColour);
  fillBoards(block);
  // With no picture, the record is bound at slots 3 and 4 so that neither slot is empty.
  scope->setTexture(currentPicture_ ? currentPicture_->readView() : record_->readView(), 3);
  scope->setTexture(previousPicture_ ? previousPicture_->readView() : record_->readView(), 4);
  scope->setUniforms(block.values.data(), sizeof block);
  // The hall, floor, pool and water pipelines draw in that order, and only when the baked hall is
  // bound; drawn_ records that they did.
  if (hall) {
    for (const std::shared_ptr<Pipeline>& pipeline : {hallPipeline_, floorPipeline_, poolPipeline_, waterPipeline_}) {
      scope->setPipeline(pipeline);
      scope->drawFullscreenTriangle();
    }
    drawn_ = true;
  }
  scope.reset();
  // The callback holds its own reference, so the buffer lives at least until the callback runs.
  std::shared_ptr<DynamicBuffer> buffer = caseBuffer_;
  encoder.passes->whenDone([buffer] { buffer->frameCompleted(); });
}

}  // namespace lum
