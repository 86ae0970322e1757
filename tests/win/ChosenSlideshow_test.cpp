// The slideshow over made-up pictures: a picture's number is its width, so each texture tells which picture it
// holds. Decodes run on the task pool as in the program; the tests wait for them by polling with zero time steps.
#include "win/ChosenSlideshow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "render/Resources.h"
#include "win/PictureChoice.h"

namespace lum {
namespace {

// Counts every call to madeUpPicture from any pool thread and is never reset, so the tests compare
// it with a value read just before, never with a fixed number.
std::atomic<int> decodes{0};

// "/p/N" is a picture 8 × (N + 1) wide and 8 high; a path holding "bad" decodes to nothing.
DecodedImage madeUpPicture(const std::string& path, std::uint32_t) {
  // The count rises before the "bad" check, so a failed decode is counted too; waitForDecode
  // relies on this to start its half-second wait when no picture comes.
  ++decodes;
  if (path.find("bad") != std::string::npos) return {};
  // The number is whatever follows the last slash: "/p/3" gives 3 and a width of 32, which
  // pictureOf turns back into 3.
  const std::uint32_t number = static_cast<std::uint32_t>(std::stoul(path.substr(path.rfind('/') + 1)));
  DecodedImage image;
  image.width = 8 * (number + 1);
  image.height = 8;
  // Four values per pixel, all the same, which is why the first test finds a current luminance
  // near 0.5.
  image.pixels.assign(std::size_t{image.width} * image.height * 4, 0x3800);  // 0.5
  return image;
}

// Holds only a reference to its owner's description, so it must not outlive the MadeTexture that
// made it.
class ReadView final : public TextureReadView {
 public:
  explicit ReadView(const TextureDescription& description) : description_(description) {}
  const TextureDescription& description() const override { return description_; }

 private:
  const TextureDescription& description_;
};

class MadeTexture final : public Texture {
 public:
  // description_ is declared before view_, so the reference view_ takes is to a member already
  // built; the width set afterwards is seen through it.
  explicit MadeTexture(std::uint32_t width) : view_(description_) { description_.width = width; }
  const TextureDescription& description() const override { return description_; }
  const TextureReadView& readView() const override { return view_; }

 private:
  TextureDescription description_;
  ReadView view_;
};

// The picture a texture holds: its number, -1 for none.
int pictureOf(const std::shared_ptr<Texture>& texture) {
  // The inverse of madeUpPicture's width: 32 / 8 - 1 = 3, and a null texture gives -1.
  return texture ? static_cast<int>(texture->description().width / 8) - 1 : -1;
}

std::shared_ptr<Texture> makeTexture(const ReducedImage& picture) {
  // An empty reduced picture yields no texture, which pictureOf reads as -1.
  return picture.empty() ? nullptr : std::make_shared<MadeTexture>(picture.width);
}

std::shared_ptr<PictureChoice> choiceOf(std::vector<std::string> paths) {
  auto choice = std::make_shared<PictureChoice>();
  choice->set(std::move(paths));
  return choice;
}

// The height of 8 matches every made-up picture.
ChosenOrder inOrder(std::uint8_t stepsOnly = 0) {
  ChosenOrder order;
  order.height = 8;
  order.stepsOnly = stepsOnly;
  return order;
}

// Advances by `seconds` in frames of 0.1 s.
void play(ChosenSlideshow& show, double seconds) {
  // The 1e-9 keeps rounding from adding a frame: ten steps of 0.1 sum to 0.9999999999999999, which
  // without it is still below 1.0 and would run an eleventh frame.
  for (double t = 0; t < seconds - 1e-9; t += 0.1) show.advance(0.1);
}

// Polls with zero time steps until a decode begun after `decodesBefore` decodes has been handed over: the next
// picture waits, or (a failed decode) none comes within half a second of the decode. False after 5 s.
bool waitForDecode(ChosenSlideshow& show, int decodesBefore) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::seconds(5);
  // Until equals "no decode seen yet"; the first decode past decodesBefore replaces it with a
  // half-second deadline.
  auto handedOverBy = until;
  while (Clock::now() < until) {
    show.advance(0);
    if (show.frame().incoming) return true;
    if (decodes.load() > decodesBefore && handedOverBy == until) {
      handedOverBy = Clock::now() + std::chrono::milliseconds(500);
    }
    // Reached only after a decode was counted and half a second passed without an incoming
    // picture, so true here also covers a failed decode.
    if (Clock::now() >= handedOverBy) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(ChosenSlideshow, ShowsTheFirstPictureAtOnceDecodesAheadAt5_5sAndFadesOnATurnAfter8s) {
  ChosenSlideshow show(choiceOf({"/p/0", "/p/1", "/p/2"}), inOrder(), madeUpPicture, makeTexture);
  ASSERT_TRUE(show.ready());
  SlideshowFrame frame = show.frame();
  EXPECT_EQ(pictureOf(frame.current), 0);
  EXPECT_FALSE(frame.incoming);
  EXPECT_EQ(frame.fadeSeconds, 2.5);
  EXPECT_EQ(frame.age, 0.0);
  EXPECT_NEAR(frame.currentLuminance, 0.5, 0.01);

  const int before = decodes.load();
  // 54 frames end at 5.4 s, still short of the 5.5 s at which the next picture is decoded.
  play(show, 5.4);
  EXPECT_EQ(decodes.load(), before) << "nothing is decoded ahead before 5.5 s";
  // Two more frames reach 5.6 s, past 5.5 s.
  play(show, 0.2);
  ASSERT_TRUE(waitForDecode(show, before));
  frame = show.frame();
  EXPECT_EQ(pictureOf(frame.incoming), 1);
  EXPECT_EQ(frame.fade, 0.0f);

  show.markTurn();  // at 5.6 s: too early to change, but remembered
  // 7.9 s: still under the 8 s the picture is shown.
  play(show, 2.3);
  EXPECT_EQ(show.frame().fade, 0.0f) << "the picture is shown for 8 s";
  play(show, 0.2);  // 8.1 s
  EXPECT_GT(show.frame().fade, 0.0f);
  EXPECT_LT(show.frame().fade, 0.1f);
  // 9.3 s: the fade began at 8.0 s, so 1.3 / 2.5 = 0.52 of it is done.
  play(show, 1.2);
  EXPECT_NEAR(show.frame().fade, 0.52f, 0.05f);
  EXPECT_EQ(pictureOf(show.frame().current), 0);
  // 10.6 s: past the fade's end at 10.5 s, so the incoming picture has become the current one.
  play(show, 1.3);
  frame = show.frame();
  EXPECT_EQ(pictureOf(frame.current), 1) << "the change takes 2.5 s";
  EXPECT_FALSE(frame.incoming);
  EXPECT_EQ(frame.fade, 0.0f);
  EXPECT_NEAR(frame.age, 2.5, 0.15) << "a changed picture's age counts the fade";
  // pathAt(0) follows the current picture, now the second in the list.
  EXPECT_EQ(show.pathAt(0), "/p/1");
}

TEST(ChosenSlideshow, WithoutATurnOrWithStepsOnlyTheNextPictureWaitsForAStep) {
  // Runs once with stepsOnly off and once with it on.
  for (std::uint8_t stepsOnly : {0, 1}) {
    ChosenSlideshow show(choiceOf({"/p/0", "/p/1", "/p/2"}), inOrder(stepsOnly), madeUpPicture, makeTexture);
    const int before = decodes.load();
    play(show, 6);
    ASSERT_TRUE(waitForDecode(show, before));
    // With steps only, even a remembered turn must not bring the next picture in.
    if (stepsOnly != 0) show.markTurn();
    // Ends at 16 s, well past the 8 s after which a turn would have changed the picture.
    play(show, 10);
    EXPECT_EQ(pictureOf(show.frame().current), 0);
    EXPECT_EQ(pictureOf(show.frame().incoming), 1);
    EXPECT_EQ(show.frame().fade, 0.0f);
    show.step(+1);
    play(show, 0.1);
    EXPECT_GT(show.frame().fade, 0.0f) << "a stepped picture comes in at once";
    play(show, 2.5);
    EXPECT_EQ(pictureOf(show.frame().current), 1);
  }
}

TEST(ChosenSlideshow, StepsBackDuringAChangeWaitAndStepsForwardAreDropped) {
  ChosenSlideshow show(choiceOf({"/p/0", "/p/1", "/p/2", "/p/3"}), inOrder(), madeUpPicture, makeTexture);
  const int first = decodes.load();
  play(show, 6);
  ASSERT_TRUE(waitForDecode(show, first));
  show.step(+1);
  // Half a second into the 2.5 s change.
  play(show, 0.5);
  show.step(+1);  // forward during the change: dropped
  show.step(-1);  // backward during the change: carried out afterwards
  // 2.6 s after the step, so the change has ended and the waiting step back can begin.
  play(show, 2.1);
  EXPECT_EQ(pictureOf(show.frame().current), 1);
  const int before = decodes.load();
  // The step back needs the first picture decoded again before it can come in.
  ASSERT_TRUE(waitForDecode(show, before));
  EXPECT_EQ(pictureOf(show.frame().incoming), 0) << "back to the first";
  play(show, 2.6);
  EXPECT_EQ(pictureOf(show.frame().current), 0);
}

TEST(ChosenSlideshow, PicturesThatFailArePassedOver) {
  ChosenSlideshow allBad(choiceOf({"/bad/0", "/bad/1"}), inOrder(), madeUpPicture, makeTexture);
  // Every decode fails, so nothing is ready and every frame field stays empty or zero.
  EXPECT_FALSE(allBad.ready());
  const SlideshowFrame nothing = allBad.frame();
  EXPECT_FALSE(nothing.current);
  EXPECT_EQ(nothing.fadeSeconds, 0.0);
  EXPECT_EQ(allBad.pathAt(0), "");

  for (std::uint8_t dealt : {0, 1}) {
    ChosenOrder order = inOrder();
    order.dealt = dealt;
    // Dealt lists are sorted and shuffled: "/bad" sorts before "/p", so the two failures still come first.
    ChosenSlideshow show(choiceOf({"/bad/0", "/bad/1", "/p/2", "/p/3", "/bad/4"}), order, madeUpPicture,
                         makeTexture);
    ASSERT_TRUE(show.ready());
    EXPECT_NE(show.pathAt(0).find("/p/"), std::string::npos) << "dealt " << int(dealt);
    // Whatever comes next, the slideshow goes on showing good pictures and never a failed one.
    for (int turn = 0; turn < 6; ++turn) {
      const int before = decodes.load();
      play(show, 6);
      // Its result is not checked, since a failed decode also returns true and failures are
      // expected here.
      waitForDecode(show, before);
      // Waits again, up to five times, while decodes keep failing and no picture comes in.
      for (int tries = 0; tries < 5 && !show.frame().incoming; ++tries) waitForDecode(show, decodes.load());
      show.step(+1);
      play(show, 3);
      // Only "/p/2" and "/p/3" decode, so any shown picture has a number of 2 or more.
      EXPECT_GE(pictureOf(show.frame().current), 2) << "dealt " << int(dealt) << " turn " << turn;
    }
  }
}

TEST(ChosenSlideshow, ALonePictureFadesIntoItselfAndStepsAreDropped) {
  ChosenSlideshow show(choiceOf({"/p/5"}), inOrder(), madeUpPicture, makeTexture);
  // With one picture a step has nothing to go to, so nothing comes in.
  show.step(+1);
  play(show, 0.1);
  EXPECT_FALSE(show.frame().incoming);
  const int first = decodes.load();
  play(show, 6);
  ASSERT_TRUE(waitForDecode(show, first));
  // The lone picture is decoded again as its own incoming picture.
  EXPECT_EQ(pictureOf(show.frame().incoming), 5);
  play(show, 2.5);
  show.markTurn();
  play(show, 2.6);
  EXPECT_EQ(pictureOf(show.frame().current), 5);
  EXPECT_FALSE(show.frame().incoming);
  EXPECT_EQ(show.drop(+1), false);
}

TEST(ChosenSlideshow, PathsAroundTheCurrentOneAndDroppingNeighbours) {
  ChosenSlideshow show(choiceOf({"/p/0", "/p/1", "/p/2", "/p/3", "/p/4"}), inOrder(), madeUpPicture, makeTexture);
  // Offsets wrap both ways: -1 is the last of five, and 7 is 7 mod 5 = 2.
  EXPECT_EQ(show.pathAt(-1), "/p/4");
  EXPECT_EQ(show.pathAt(0), "/p/0");
  EXPECT_EQ(show.pathAt(7), "/p/2");
  // The current picture cannot be dropped.
  EXPECT_FALSE(show.drop(0));
  // Drops "/p/4", so the one before the current is now "/p/3".
  EXPECT_TRUE(show.drop(-1));
  EXPECT_EQ(show.pathAt(-1), "/p/3");
  // Drops "/p/1", so "/p/2" follows the current one.
  EXPECT_TRUE(show.drop(+1));
  EXPECT_EQ(show.pathAt(1), "/p/2");
  // Drops "/p/2", leaving "/p/0" and "/p/3".
  EXPECT_TRUE(show.drop(+1));
  EXPECT_FALSE(show.drop(+1)) << "two pictures left";

  ChosenSlideshow two(choiceOf({"/p/0", "/p/1"}), inOrder(), madeUpPicture, makeTexture);
  EXPECT_FALSE(two.drop(+1));
}

TEST(ChosenSlideshow, AChangedChoiceReloadsFromItsFirstPicture) {
  auto choice = choiceOf({"/p/0", "/p/1"});
  ChosenSlideshow show(choice, inOrder(), madeUpPicture, makeTexture);
  const std::uint32_t first = show.generation();
  choice->set({"/p/3", "/p/4"});
  // The change in the shared choice is taken up on the next advance, which starts again from the
  // new list's first picture.
  show.advance(0.1);
  EXPECT_NE(show.generation(), first);
  EXPECT_EQ(pictureOf(show.frame().current), 3);
  // An empty list leaves nothing ready and no current texture.
  choice->set({});
  show.advance(0.1);
  EXPECT_FALSE(show.ready());
  EXPECT_FALSE(show.frame().current);
}

TEST(ChosenSlideshow, AShuffledOrderDependsOnThePicturesNotOnTheirListing) {
  ChosenOrder order = inOrder();
  order.shuffled = true;
  // The same launch number with the same pictures must give the same order.
  order.launch = 7;
  const std::vector<std::string> listed = {"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"};
  const std::vector<std::string> reversed(listed.rbegin(), listed.rend());
  ChosenSlideshow one(choiceOf(listed), order, madeUpPicture, makeTexture);
  ChosenSlideshow other(choiceOf(reversed), order, madeUpPicture, makeTexture);
  std::vector<std::string> seen;
  for (int offset = 0; offset < 6; ++offset) {
    // Both listings give the same picture at each offset.
    EXPECT_EQ(one.pathAt(offset), other.pathAt(offset));
    seen.push_back(one.pathAt(offset));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, listed) << "every picture once";
}

// The shuffle reaches every order: over many launches two pictures come in both orders about as often, and each
// of six pictures comes first about a sixth of the time.
TEST(ChosenSlideshow, AShuffledOrderGivesEveryPictureItsShareOfFirstPlaces) {
  struct Case {
    std::vector<std::string> pictures;
    int launches;
  };
  for (const Case& c : {Case{{"/p/0", "/p/1"}, 400}, Case{{"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"}, 1200}}) {
    std::map<std::string, int> firsts;
    for (int launch = 0; launch < c.launches; ++launch) {
      ChosenOrder order = inOrder();
      order.shuffled = true;
      order.launch = static_cast<std::uint32_t>(launch);
      ChosenSlideshow show(choiceOf(c.pictures), order, madeUpPicture, makeTexture);
      ++firsts[show.pathAt(0)];
    }
    // 400 / 2 and 1200 / 6 both give 200 first places, so the tolerance is 50 in either case.
    const double share = static_cast<double>(c.launches) / static_cast<double>(c.pictures.size());
    for (const std::string& picture : c.pictures) {
      // Well over four standard deviations of a fair count either way.
      EXPECT_NEAR(firsts[picture], share, 0.25 * share) << picture << " first, of " << c.pictures.size();
    }
  }
}

TEST(ChosenSlideshow, WithoutADecoderOrAChoiceNothingLoads) {
  ChosenSlideshow noDecoder(choiceOf({"/p/0"}), inOrder(), nullptr, makeTexture);
  EXPECT_FALSE(noDecoder.ready());
  ChosenSlideshow noChoice(nullptr, inOrder(), madeUpPicture, makeTexture);
  EXPECT_FALSE(noChoice.ready());
  noChoice.advance(10);
  // With no choice the generation stays 0 however long it plays.
  EXPECT_EQ(noChoice.generation(), 0u);
}

TEST(NoPicturesChosen, IsNeverReadyAndItsFrameIsAllZero) {
  NoPicturesChosen none;
  // Each call here must leave the frame and every query at zero or empty, as the checks below
  // show.
  none.advance(1);
  none.step(1);
  none.nudge(-1);
  EXPECT_FALSE(none.ready());
  EXPECT_EQ(none.generation(), 0u);
  EXPECT_EQ(none.pathAt(0), "");
  EXPECT_FALSE(none.drop(1));
  const SlideshowFrame frame = none.frame();
  EXPECT_FALSE(frame.current);
  EXPECT_FALSE(frame.incoming);
  EXPECT_EQ(frame.fade, 0.0f);
  EXPECT_EQ(frame.age, 0.0);
  EXPECT_EQ(frame.fadeSeconds, 0.0);
}

}  // namespace
}  // namespace lum
