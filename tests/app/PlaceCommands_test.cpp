// Commands for the open place, asked of a scripted place: its answer reaches a scripted clipboard only when the
// place handled it with a text. (The key that queues the copy is in CommandRunner_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlaceCommands.h"
#include "effect/Effect.h"
#include "os/Clipboard.h"

namespace lum::win {
namespace {

class ScriptedPlace final : public EffectModule {
 public:
  explicit ScriptedPlace(CommandResult answer) : answer_(std::move(answer)) {}
  bool create(const EffectContext&) override { return true; }
  void hear(const Hearing&) override {}
  CommandResult command(std::uint8_t code, std::int32_t direction) override {
    asked.push_back({code, direction});
    return answer_;
  }

  std::vector<std::pair<std::uint8_t, std::int32_t>> asked;

 private:
  CommandResult answer_;
};

class ScriptedClipboard final : public os::Clipboard {
 public:
  bool setText(const std::string& text) override {
    texts.push_back(text);
    return accepts;
  }
  bool accepts = true;
  std::vector<std::string> texts;
};

CommandResult answered(bool handled, std::string text) {
  CommandResult result;
  result.handled = handled;
  result.message = "WHEEL: the pot copied for printing: 3 points, 1 triangles, 9 bytes";
  result.detail = std::move(text);
  return result;
}

TEST(PlaceCommands, OnlyAHandledAnswerWithATextReachesTheClipboardAndTheLog) {
  const std::string obj = "o pot\nv 0 0 0\n";
  const std::string logged = "WHEEL: the pot copied for printing: 3 points, 1 triangles, 9 bytes\n";
  struct Case {
    CommandResult answer;
    bool clipboardAccepts;
    std::vector<std::string> copied;
    std::string out;
  } cases[] = {
      {answered(true, obj), true, {obj}, logged},
      {answered(false, obj), true, {}, ""},  // a place that has no such command
      {answered(true, ""), true, {}, ""},    // handled, but nothing to copy
      {answered(true, obj), false, {obj}, ""},
  };
  for (const Case& c : cases) {
    ScriptedPlace place(c.answer);
    ScriptedClipboard clipboard;
    clipboard.accepts = c.clipboardAccepts;
    PlaceCommands commands;
    commands.ask(copyAsTextCommand);
    ::testing::internal::CaptureStdout();
    commands.answer(&place, &clipboard);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(place.asked, (std::vector<std::pair<std::uint8_t, std::int32_t>>{{17, 0}}));
    EXPECT_EQ(clipboard.texts, c.copied);
    EXPECT_EQ(commands.waiting(), 0u);
  }
}

TEST(PlaceCommands, WithoutAPlaceOrAClipboardNothingIsCopied) {
  ScriptedPlace place(answered(true, "o pot\n"));
  PlaceCommands commands;
  commands.ask(copyAsTextCommand);
  commands.answer(nullptr, nullptr);  // the place was closed in the same pass: the copy is dropped
  commands.answer(&place, nullptr);
  EXPECT_TRUE(place.asked.empty());
  commands.ask(copyAsTextCommand);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  commands.answer(&place, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("clipboard: "), std::string::npos);
  EXPECT_EQ(place.asked.size(), 1u);
}

}  // namespace
}  // namespace lum::win
