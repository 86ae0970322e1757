// The command line: --help prints the usage and ends with 0, anything else is refused in one line with 2, and
// no argument at all lets the program run.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lum::win {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char piece[512];
  for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, got);
  return text;
}

TEST(CommandLine, AnswersTheHelpOptionAndRefusesEveryOtherArgument) {
  struct Case {
    std::vector<const char*> arguments;
    std::optional<int> exit;
    bool usage;
    const char* refusal;  // the one line on standard error, or empty
  };
  const Case cases[] = {
      {{}, std::nullopt, false, ""},
      {{"--help"}, 0, true, ""},
      {{"-h"}, 0, true, ""},
      {{"--nonsense"}, 2, false, "sonorelume: unknown option '--nonsense' (sonorelume --help lists the options)\n"},
      {{"--help", "--nonsense"}, 2, false,
       "sonorelume: unknown option '--nonsense' (sonorelume --help lists the options)\n"},
      {{"music.mp3", "--also"}, 2, false,
       "sonorelume: unknown option 'music.mp3' (sonorelume --help lists the options)\n"},
      {{"--\x1b[2Jwiped"}, 2, false, "sonorelume: unknown option '--?[2Jwiped' (sonorelume --help lists the options)\n"},
      // DEL and the other control bytes are shown as "?"; a space and the bytes of UTF-8 letters stay.
      {{"--rub\x7f\x7f\tout\x1f"}, 2, false,
       "sonorelume: unknown option '--rub???out?' (sonorelume --help lists the options)\n"},
      {{"--caf\xc3\xa9 au lait~"}, 2, false,
       "sonorelume: unknown option '--caf\xc3\xa9 au lait~' (sonorelume --help lists the options)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    const std::unique_ptr<std::FILE, FileCloser> errors(std::tmpfile());
    ASSERT_TRUE(out && errors);
    EXPECT_EQ(answerCommandLine(c.arguments, out.get(), errors.get()), c.exit);
    EXPECT_EQ(contents(out.get()), c.usage ? usageText() : std::string());
    EXPECT_EQ(contents(errors.get()), c.refusal);
  }
}

// The usage names the option and the variables every run reads, in lines that fit a terminal.
TEST(CommandLine, TheUsageNamesTheOptionAndTheProgramsVariables) {
  const std::string usage = usageText();
  EXPECT_EQ(usage.rfind("usage: sonorelume [--help]\n", 0), 0u);
  for (const char* name : {"--help", "LUM_WINDOWS_LOG", "LUM_VERBOSE", "LUM_ANY_GRAPHICS", "LUM_FIXED_SEEDS",
                           "LUM_FIXED_CLOCK", "XDG_DATA_HOME", "DISPLAY"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
  std::size_t longest = 0;
  for (std::size_t at = 0, end; at < usage.size(); at = end + 1) {
    end = usage.find('\n', at);
    longest = std::max(longest, end - at);
  }
  EXPECT_LE(longest, 80u) << "the usage fits a terminal's width";
}

}  // namespace
}  // namespace lum::win
