// The frame passes on the software graphics: uploads packed and read back, fills and buffer uploads into a
// buffer the graphics write, and the door's refusals as a table, each reported once per door.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum {
namespace {

using vulkan::detail::AccessRecord;
using vulkan::detail::BufferUse;
using vulkan::detail::DeviceBuffer;
using vulkan::detail::DeviceState;

// A buffer the graphics write, as kernels' storage buffers are: device-local, tracked once written.
class TestStorageBuffer final : public Buffer,
                                public vulkan::detail::BufferAccess,
                                public vulkan::detail::TrackedBuffer {
 public:
  // Makes a device-local buffer usable as storage and as copy source and destination, so fills,
  // uploads and read-backs can all reach it. The state fills record_.
  TestStorageBuffer(DeviceState& state, std::uint64_t length) : state_(state), length_(length) {
    state_.makeBuffer(
        length,
        VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        vulkan::detail::MemoryKind::DeviceLocal, record_, "A test's storage buffer");
  }
  // Untracks itself before its memory is destroyed, so the state holds no entry for a buffer that
  // is gone.
  ~TestStorageBuffer() override {
    state_.untrack(this);
    state_.destroyBuffer(record_);
  }
  TestStorageBuffer(const TestStorageBuffer&) = delete;
  TestStorageBuffer& operator=(const TestStorageBuffer&) = delete;

  std::size_t length() const override { return static_cast<std::size_t>(length_); }
  VkBuffer buffer() const override { return record_.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return length_; }
  // Device-local memory has no host mapping, so there is no pointer to write through.
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return 0; }
  AccessRecord& access() override { return access_; }
  const std::string& label() const override { return label_; }
  BufferUse drawUse() const override { return vulkan::detail::drawReadUse(); }

 private:
  DeviceState& state_;
  std::uint64_t length_;
  DeviceBuffer record_;
  // Where the buffer was last used; the frame reads and updates it to choose each barrier's before
  // and after stages.
  AccessRecord access_;
  // The name that barrier notes print for this buffer.
  std::string label_ = "test storage";
};

// Adds to the device fixture a frame runner that closes its door before submitting, and helpers
// for targets and test storage buffers.
class FramePassesTest : public testing::DeviceTest {
 protected:
  // Encodes one frame through its door, submits it and waits; true when it completed.
  bool runFrame(const std::function<void(FramePasses&)>& fill) {
    // The passes live only inside the braces, so the door is closed before the frame is submitted.
    // The notes are copied after the wait, so a test can check the barriers the frame recorded.
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    {
      std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), *frame, nullptr, screenReads_);
      if (!passes) return false;
      fill(*passes);
    }
    const bool done = frame->submit() && frame->wait();
    notes_ = frame->barrierNotes();
    return done;
  }

  std::shared_ptr<RenderTarget> target(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    std::shared_ptr<RenderTarget> made = device().createRenderTarget(describePicture(width, height, format));
    EXPECT_TRUE(made);
    return made;
  }

  std::shared_ptr<TestStorageBuffer> storage(std::uint64_t length) {
    return std::make_shared<TestStorageBuffer>(state(), length);
  }

  // Targets handed on by the door's composeReads for a later screen pass; tests check this list
  // directly.
  std::vector<const RenderTarget*> screenReads_;
  std::vector<std::string> notes_;
};

// Prefix of every refusal the door reports.
const std::string kDoor = "The portable door: ";

TEST_F(FramePassesTest, AnUploadIsPackedAndReadBackAsGiven) {
  auto picture = target(4, 4, PixelFormat::RGBA32Float);
  // Three by two pixels in rows of 64 bytes, each pixel holding its own column and row.
  std::vector<float> rows(2 * 16, -1.0f);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      rows[y * 16 + x * 4] = static_cast<float>(x);
      rows[y * 16 + x * 4 + 1] = static_cast<float>(y);
      rows[y * 16 + x * 4 + 2] = 0.5f;
      rows[y * 16 + x * 4 + 3] = 1.0f;
    }
  }
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(runFrame([&](FramePasses& passes) {
    // The rectangle starts at column 1, row 2 and is 3 by 2, so it ends at column 4 and row 4,
    // exactly the target's edges.
    EXPECT_TRUE(passes.upload(*picture, rows.data(), 64, PixelRect{1, 2, 3, 2}));
    back = passes.readBack(*picture, PixelRect{1, 2, 3, 2});
  }));
  ASSERT_TRUE(back && back->ready);
  // The read-back is packed: 3 pixels of 16 bytes make rows of 48, and 2 rows make 96 bytes,
  // whatever row length the upload used.
  EXPECT_EQ(back->rowBytes, 48u);
  ASSERT_EQ(back->pixels.size(), 96u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      float pixel[4];
      std::memcpy(pixel, back->pixels.data() + y * 48 + x * 16, 16);
      EXPECT_EQ(pixel[0], static_cast<float>(x));
      EXPECT_EQ(pixel[1], static_cast<float>(y));
    }
  }
  ASSERT_FALSE(notes_.empty());
  // The first barrier brings the target from having no contents to being a copy destination.
  EXPECT_NE(notes_[0].find("UNDEFINED -> TRANSFER_DST_OPTIMAL"), std::string::npos) << notes_[0];
}

TEST_F(FramePassesTest, AWholeUploadDiscardsWhateverTheTargetHeld) {
  auto picture = target(2, 2, PixelFormat::RGBA8Unorm);
  const std::vector<std::uint8_t> pixels(16, 200);
  // Both the empty rectangle and one naming every pixel count as whole, so each run must discard
  // the cleared contents.
  for (const PixelRect& whole : {PixelRect{}, PixelRect{0, 0, 2, 2}}) {
    SCOPED_TRACE(whole.width);
    ASSERT_TRUE(runFrame([&](FramePasses& passes) {
      PassDescription clear;
      clear.colorAttachments.push_back({picture.get(), LoadAction::Clear});
      passes.renderPass(clear).reset();
      EXPECT_TRUE(passes.upload(*picture, pixels.data(), 8, whole));
    }));
    // There are two notes: one for the clearing pass, then the upload's. The upload's starts from
    // UNDEFINED even though the pass just wrote the target, because nothing of it is kept.
    ASSERT_EQ(notes_.size(), 2u);
    EXPECT_NE(notes_[1].find("UNDEFINED -> TRANSFER_DST_OPTIMAL, after colour output, before copies"),
              std::string::npos)
        << notes_[1];
  }
}

struct UploadCase {
  const char* what;
  PixelFormat format;
  PixelRect rect;
  std::uint64_t rowBytes;
  bool nullPixels;
  bool accepted;
};

TEST_F(FramePassesTest, UploadsAreRefusedUnlessEverythingFits) {
  // RGBA8 rows of width 4 need 16 bytes, so 16 is accepted and 15 refused. A rectangle starting at
  // column 1 with width 4 ends at 5, past a width of 4.
  const std::vector<UploadCase> cases{
      {"width 0 and height 5", PixelFormat::RGBA8Unorm, {0, 0, 0, 5}, 64, false, false},
      {"rows exactly a width long", PixelFormat::RGBA8Unorm, {0, 0, 4, 4}, 16, false, true},
      {"rows a byte short", PixelFormat::RGBA8Unorm, {0, 0, 4, 4}, 15, false, false},
      {"past the right edge", PixelFormat::RGBA8Unorm, {1, 0, 4, 4}, 64, false, false},
      {"no pixels", PixelFormat::RGBA8Unorm, {}, 64, true, false},
      {"a depth target", PixelFormat::Depth32Float, {}, 64, false, false},
  };
  const std::vector<std::uint8_t> pixels(256, 1);
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto picture = target(4, 4, c.format);
    // Clears refusals left by earlier cases, so each check sees only its own.
    forget();
    ASSERT_TRUE(runFrame([&](FramePasses& passes) {
      EXPECT_EQ(passes.upload(*picture, c.nullPixels ? nullptr : pixels.data(), c.rowBytes, c.rect), c.accepted);
    }));
    if (c.accepted) {
      EXPECT_TRUE(refusals().empty());
    } else {
      // Every kind of refused upload gets the same message, which names the target and lists all
      // the conditions at once.
      EXPECT_EQ(onlyRefusal(), kDoor + "an upload into '" + vulkan::detail::targetPicture(*picture)->label +
                                   "' was refused: a colour target of this device, not only in the tiles and not a "
                                   "volume, a rectangle inside it, and rows of at least its width's bytes.  This is a "
                                   "fault in the program.");
    }
  }
}

TEST_F(FramePassesTest, ReadBacksOfTargetsThatCannotBeCutAreRefused) {
  TextureDescription multisampled = describePicture(4, 4, PixelFormat::RGBA8Unorm);
  multisampled.samples = 4;
  TextureDescription layered = describePicture(4, 4, PixelFormat::RGBA8Unorm);
  layered.layers = 2;
  // One message covers all three ways a read-back is refused here.
  const std::string refusal = kDoor +
                              "a read-back was refused: a target not only in the tiles, of one sample and one layer, "
                              "not a volume, and a rectangle inside it.  This is a fault in the program.";
  for (const TextureDescription& description : {multisampled, layered}) {
    std::shared_ptr<RenderTarget> made = device().createRenderTarget(description);
    ASSERT_TRUE(made);
    forget();
    ASSERT_TRUE(runFrame([&](FramePasses& passes) { EXPECT_FALSE(passes.readBack(*made, PixelRect{})); }));
    EXPECT_EQ(onlyRefusal(), refusal);
  }
  auto flat = target(4, 4, PixelFormat::RGBA8Unorm);
  forget();
  // Column 2 plus width 3 ends at 5, past the width of 4.
  ASSERT_TRUE(runFrame([&](FramePasses& passes) { EXPECT_FALSE(passes.readBack(*flat, PixelRect{2, 0, 3, 1})); }));
  EXPECT_EQ(onlyRefusal(), refusal);
}

TEST_F(FramePassesTest, FillsAndBufferUploadsReachABufferTheGraphicsWrite) {
  auto buffer = storage(16);
  const std::uint32_t words[2] = {0x01020304u, 0x05060708u};
  std::shared_ptr<BytesBack> back;
  ASSERT_TRUE(runFrame([&](FramePasses& passes) {
    EXPECT_TRUE(passes.fill(buffer, 0xAB));
    // Eight bytes at offset 8 overwrite the second half of the filled buffer.
    EXPECT_TRUE(passes.uploadBuffer(buffer, 8, words, sizeof(words)));
    back = passes.readBack(*buffer);
  }));
  ASSERT_TRUE(back && back->ready);
  // Each word lands in the host's byte order, low byte first as this test expects, so 0x01020304
  // reads back as 4, 3, 2, 1.
  EXPECT_EQ(back->bytes,
            (std::vector<std::uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 4, 3, 2, 1, 8, 7, 6, 5}));
  // Exactly two barriers are noted, named for the upload and for the read-back; none is named for
  // the fill.
  EXPECT_EQ(notes_, (std::vector<std::string>{
                        "upload into 'test storage': buffer 'test storage', after other stages, before copies",
                        "read-back: buffer 'test storage', after copies, before copies"}));
  EXPECT_TRUE(refusals().empty());
}

struct FillCase {
  const char* what;
  std::uint64_t offset;
  std::uint64_t length;
  bool accepted;
};

TEST_F(FramePassesTest, PartsOfBuffersMustBeWholeWordsInside) {
  auto buffer = storage(16);
  // The buffer holds 16 bytes. 8 bytes from 8 end exactly at 16, while 12 bytes from 8 would end
  // at 20. Offset 2 splits a word, and a length of 0 is refused too.
  const std::vector<FillCase> cases{
      {"the second half", 8, 8, true},
      {"past the end", 8, 12, false},
      {"an offset inside a word", 2, 8, false},
      {"nothing at all", 8, 0, false},
  };
  const std::vector<std::uint8_t> bytes(16, 1);
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    ASSERT_TRUE(runFrame([&](FramePasses& passes) {
      EXPECT_EQ(passes.fillPart(buffer, 1, c.offset, c.length), c.accepted);
      EXPECT_EQ(passes.uploadBuffer(buffer, c.offset, bytes.data(), c.length), c.accepted);
    }));
    const std::string part =
        "a buffer the graphics write (RenderDevice::createStorageBuffer), and a part of it of whole "
        "32-bit words, inside it (" +
        std::to_string(c.length) + " bytes from byte " + std::to_string(c.offset) +
        ").  This is a fault in the program.";
    // An accepted case expects no refusals at all. A refused one expects the fill's and the
    // upload's, each naming the same part.
    std::vector<std::string> expected;
    if (!c.accepted) {
      expected = {kDoor + "a fill of part of a buffer was refused: " + part,
                  kDoor + "an upload into part of a buffer was refused: " + part};
    }
    EXPECT_EQ(refusals(), expected);
  }
}

TEST_F(FramePassesTest, RefusedRequestsLeaveTheFrameAsItWasAndAreReportedOncePerDoor) {
  const std::uint8_t word[4] = {1, 2, 3, 4};
  std::shared_ptr<Buffer> vertices = device().createBuffer(word, 4);
  // Six bytes is not a whole number of words, and the vertex buffer is not one the graphics write.
  // Both draw the same fill refusal.
  auto odd = storage(6);
  auto picture = target(4, 4, PixelFormat::RGBA8Unorm);
  const std::string fillRefusal =
      kDoor +
      "a fill was refused: a buffer the graphics write (RenderDevice::createStorageBuffer), "
      "of a whole number of four bytes.  This is a fault in the program.";
  const std::string levelsRefusal = kDoor +
                                    "a target's levels were asked for, and it was made with one level (a target with "
                                    "levels is made with TextureDescription::mipLevels); nothing was made.  This is a "
                                    "fault in the program.";
  const std::string noTarget = kDoor +
                               "a render pass with no target was asked for, which would draw nowhere; it is refused.  "
                               "This is a fault in the program.";
  class ForeignScene final : public TracedScene {};
  ForeignScene foreign;
  const std::string notBegun = kDoor +
                               "a traced scene this Vulkan device did not make was begun, so nothing is traced.  This "
                               "is a fault in the program.";
  const std::string noKernels = kDoor +
                                "a kernel pass was asked of a door with no kernels (no compute device attached to the "
                                "Vulkan device: VulkanDevice::attachCompute); it is refused, and the effect that asked "
                                "goes without it.";
  // Two frames, each after forget(), show that reporting once is per door: the second door reports
  // everything again.
  for (int frame = 0; frame < 2; ++frame) {
    forget();
    ASSERT_TRUE(runFrame([&](FramePasses& passes) {
      // Ten rounds of the same six refused requests must still yield each message only once.
      for (int time = 0; time < 10; ++time) {
        EXPECT_FALSE(passes.fill(vertices, 0));
        EXPECT_FALSE(passes.fill(odd, 0));
        EXPECT_FALSE(passes.makeLevels(*picture));
        EXPECT_FALSE(passes.renderPass(PassDescription{}));
        EXPECT_FALSE(passes.kernelPass(KernelPassDescription{}));
        EXPECT_FALSE(passes.beginTracedScene(foreign));
      }
      EXPECT_FALSE(passes.hasKernels());
    }));
    // Five messages, not six: both bad fills share one text, and the order follows the first
    // refusal of each kind.
    EXPECT_EQ(refusals(), (std::vector<std::string>{fillRefusal, levelsRefusal, noTarget, noKernels, notBegun}));
    // Refused requests leave no barrier in the frame.
    EXPECT_TRUE(notes_.empty());
  }
}

// While a pass scope is open, uploads, render passes and read-backs are each refused and reported.
TEST_F(FramePassesTest, WhileAScopeIsOpenEveryGuardedRequestIsRefused) {
  auto picture = target(4, 4, PixelFormat::RGBA8Unorm);
  const std::vector<std::uint8_t> pixels(64, 1);
  ASSERT_TRUE(runFrame([&](FramePasses& passes) {
    PassDescription pass;
    pass.label = "open";
    pass.colorAttachments.push_back({picture.get(), LoadAction::Clear});
    std::unique_ptr<PassScope> scope = passes.renderPass(pass);
    ASSERT_TRUE(scope);
    EXPECT_FALSE(passes.upload(*picture, pixels.data(), 16, PixelRect{}));
    EXPECT_FALSE(passes.renderPass(pass));
    EXPECT_FALSE(passes.readBack(*picture, PixelRect{}));
    // composeReads is not refused while the scope is open, and naming the same target twice
    // records it once.
    passes.composeReads(picture.get());
    passes.composeReads(picture.get());
    scope.reset();
    // Once the scope is let go, the same upload is accepted.
    EXPECT_TRUE(passes.upload(*picture, pixels.data(), 16, PixelRect{}));
  }));
  const std::string open =
      " was asked of the door while one of its scopes was still open; it is refused.  Let the scope go first.  This "
      "is a fault in the program.";
  EXPECT_EQ(refusals(), (std::vector<std::string>{kDoor + "an upload" + open, kDoor + "a render pass" + open,
                                                  kDoor + "a read-back" + open}));
  EXPECT_EQ(screenReads_, (std::vector<const RenderTarget*>{picture.get()}));
}

TEST_F(FramePassesTest, RenderPassesIntoVolumesAreRefusedNamingThePass) {
  // A volume made for kernel writes. If the device cannot make one, as without a compute device,
  // the test is skipped.
  TextureDescription volume = describePicture(4, 4, PixelFormat::RGBA16Float);
  volume.depth = 4;
  volume.kernelWrites = 1;
  std::shared_ptr<RenderTarget> made = device().createRenderTarget(volume);
  if (!made) GTEST_SKIP() << "no volume without a compute device";
  forget();
  ASSERT_TRUE(runFrame([&](FramePasses& passes) {
    PassDescription pass;
    pass.label = "into a volume";
    pass.colorAttachments.push_back({made.get(), LoadAction::Clear});
    EXPECT_FALSE(passes.renderPass(pass));
  }));
  EXPECT_EQ(onlyRefusal(),
            kDoor +
                "the render pass 'into a volume' was refused: a colour target is a volume, which kernels "
                "write and no pass draws into.  This is a fault in the program.");
}

TEST_F(FramePassesTest, WorkRunNowIsDoneWhenTheCallReturns) {
  auto picture = target(4, 4, PixelFormat::RGBA8Unorm);
  std::shared_ptr<PixelsBack> back;
  EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
    PassDescription pass;
    // Cleared to blue, which in RGBA8 reads back as 0, 0, 255, 255 at any pixel, here the single
    // pixel at 3, 3.
    pass.colorAttachments.push_back({picture.get(), LoadAction::Clear, StoreAction::Store, {0.0, 0.0, 1.0, 1.0}});
    passes.renderPass(pass).reset();
    back = passes.readBack(*picture, PixelRect{3, 3, 1, 1});
  }));
  ASSERT_TRUE(back && back->ready);
  EXPECT_EQ(back->pixels, (std::vector<std::uint8_t>{0, 0, 255, 255}));
  // runNow with no work to run reports failure.
  EXPECT_FALSE(device().runNow({}));
}

}  // namespace
}  // namespace lum
