#pragma once
// What a run may set of the cinema of cousins through its environment. The three that size buffers are bounded
// (heads 1-48, hairs per grown strand 1-64, supersampling 1-4): unbounded, heads x 576,000 bytes or hairs x
// 17,280 x 6 indices pass 32 bits and ask for gigabytes. A refused value is said with the usual "is not a number
// between" line and its default is used; every size derived from them is worked out in 64 bits.
#include <cstdint>
#include <optional>

namespace lum {

struct HairSettings {
  static constexpr std::uint32_t kMostHeads = 48;
  static constexpr std::uint32_t kMostPerGuide = 64;
  static constexpr std::uint32_t kMostSupersample = 4;
  // The lamp's shadow atlas has room for this many heads; beyond it the heads shade no hair.
  static constexpr std::uint32_t kShadowedHeads = 12;
  static constexpr std::uint64_t kGuidePointsPerHead = 36000;
  static constexpr std::uint64_t kGuideBytesPerHead = kGuidePointsPerHead * 16;
  // Segments drawn for each hair carried by every grown strand of one head.
  static constexpr std::uint64_t kSegmentsPerHair = 17280;
  static constexpr std::uint32_t kGuidesPerHead = 1440;
  static constexpr std::uint32_t kPiecesAHair = 12;
  // The fewest hairs a strand's index list is made for, so that the tier may raise the count later.
  static constexpr std::uint32_t kLeastIndexedPerGuide = 10;
  // Hairs a strand carries on a device that draws with the processor, where every hair is a triangle strip of
  // its own shaded by the processor.
  static constexpr std::uint32_t kProcessorPerGuide = 1;

  std::uint32_t heads = 6;                   // LUM_HAIR_HEADS
  std::uint32_t perGuide = 0;                // LUM_HAIR_PERGUIDE; 0 follows the machine tier
  std::uint32_t supersample = 2;             // LUM_HAIR_SS
  bool supersampleFixed = false;             // LUM_HAIR_SS was given
  std::uint32_t samples = 4;                 // LUM_HAIR_MSAA as asked; pipelines take at least 1
  double distance = 1;                       // LUM_HAIR_DISTANCE
  float probe = 0;                           // LUM_HAIR_PROBE
  std::optional<double> outingWait;          // LUM_HAIR_OUTING, seconds before the first outing
  std::optional<double> phonesWait;          // LUM_HAIR_PHONES, seconds before the phones first go up
  bool sign = true;                          // LUM_HAIR_SIGNLESS other than "0" leaves it out
  bool past = false;                         // LUM_HAIR_PAST, even empty
  // LUM_HAIR_NOBLUR: the heads are not softened on screen. On a processor they never are: the softening keeps
  // hairs finer than a pixel from shimmering, and there every hair is wider, drawn at a quarter of the pixels and
  // stretched, while softening the screen costs the processor as much as a third of the hair.
  bool noBlur = false;
  // Hairs a strand the lamp's shadow draws (1 or 2): on a processor one, which sets up half the triangles.
  std::uint32_t lampHairs = 2;
  // Pieces each hair is drawn in along its guide's 24 spans: on a processor a third as many, each over six spans
  // of the guide's smooth curve (the cousins' hair hangs nearly straight), so that the vertex stage the processor
  // runs sets up a third of the corners.
  std::uint32_t piecesAHair = kPiecesAHair;
  // The lamp's shadow atlas is drawn at its full size over this on each side: on a processor at half, where its
  // wide overlapping hairs cost the processor more than any other pass; the hairs keep their width in the atlas.
  std::uint32_t lampDivisor = 1;
  // Pieces each hair is drawn in for the lamp: as many as the room's, or on a processor a quarter of the full
  // twelve, each over six spans, as the atlas softens every hair's shadow over a few texels anyway.
  std::uint32_t lampPieces = kPiecesAHair;
  // The lamp's atlas is drawn again every this many frames: every second, or on a processor every third, where
  // each drawing sets up every lamp hair's corners twice.
  std::uint32_t lampEvery = 2;
  // The room draws the hair of every this-many guide (a whole divisor of the 1,440), each hair as many times as
  // wide, so that a head is as covered: on a processor every third, where every hair a pixel or less across
  // shades and bins the whole blocks of pixels it crosses, so a third as many wider hairs cost about a third.
  // An odd stride, as the guides' roots go round the head in bit-reversed order: an even one would take only
  // the guides on some sides of it.
  std::uint32_t hairStride = 1;
  // The body under the hair, of every bodyStride-th guide (every other on a graphics card), each bodyThickness
  // hairs wide: on a processor every tenth, wider, which still hides the room behind the head.
  std::uint32_t bodyStride = 2;
  float bodyThickness = 6;
  // The lamp's shadow draws the hair of every lampStride-th guide, each as many times as wide: on a processor every
  // third, as its atlas softens each hair's shadow over a few texels anyway.
  std::uint32_t lampStride = 1;

  // The settings as the environment gives them now, over the defaults for the device (a processor's: a few hairs
  // a strand, one sample a pixel, no supersampling); refusals are said on standard error as they are read.
  static HairSettings read(bool processor = false);
  static HairSettings forProcessor();

  std::uint64_t guidePoints() const;
  std::uint64_t guideBytes() const;
  // Segments in the ribbon index list: enough for the fixed count, or for the tier's most, whichever is more.
  std::uint64_t indexedSegments() const;
  std::uint64_t segmentIndexCount() const;
  // Multisampling of 2 or more turns supersampling off.
  std::uint32_t pipelineSamples() const;
  std::uint32_t supersampleFactor() const;
  bool selfShadowed() const;
  // The segments that draw a head's hairs (in hairs a guide the room takes, 1 for one each), at the pieces a
  // hair these settings draw.
  std::uint32_t segmentsFor(double hairsAGuide) const;
  // The segments of the body under a head's hair: one hair each of the guides it takes.
  std::uint32_t bodySegments() const;
  // The segments the lamp draws of a head: its hairs a guide it takes, in its own pieces a hair.
  std::uint32_t lampSegments() const;
};

}  // namespace lum
