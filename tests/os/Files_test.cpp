// The file operations every reader and writer of the program goes through: a named pipe or a folder where a
// file is expected is refused at once, never waited on; the system's words for an error; and the log, which
// one copy of the program holds for its life so that a second on the same folder leaves it whole.
#include "os/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "os/Log.h"
#include "os/LogFile.h"
#include "testing/NamedPipe.h"
#include "testing/TempFolder.h"

namespace lum::os {
namespace {

using testing::endsWithin;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

enum class InTheWay { namedPipe, folder };

void putInTheWay(InTheWay kind, const std::string& path) {
  if (kind == InTheWay::namedPipe) {
    ASSERT_TRUE(testing::makeNamedPipe(path));
  } else {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  }
}

class NotAFile : public ::testing::TestWithParam<InTheWay> {
 protected:
  TempFolder temp;
  std::string path = temp.file("kept.txt");
};

TEST_P(NotAFile, IsRefusedByEveryReadAtOnce) {
  putInTheWay(GetParam(), path);
  int error = 0;
  int wholeError = 0;
  std::optional<std::string> text = "unset";
  std::vector<std::byte> bytes(1);
  ASSERT_TRUE(endsWithin(5, path, [&] {
    text = readUpTo(path, 100, &error);
    bytes = readAll(path, 100, &wholeError);
  }));
  EXPECT_FALSE(text.has_value());
  EXPECT_EQ(error, notRegularFile);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(wholeError, notRegularFile);
}

TEST_P(NotAFile, AsTheNewFileIsRefusedAndTheOldStaysWhole) {
  writeFile(path, "old\n");
  putInTheWay(GetParam(), path + ".new");
  ReplaceResult result;
  ASSERT_TRUE(endsWithin(5, path + ".new", [&] { result = replaceWhole(path, "new\n"); }));
  EXPECT_EQ(result.failed, ReplaceResult::Step::create);
  EXPECT_NE(result.error, 0);
  EXPECT_EQ(readFile(path), "old\n");
}

TEST_P(NotAFile, IsNoFolder) {
  const std::string folder = temp.file("Caches");
  if (GetParam() == InTheWay::namedPipe) {
    ASSERT_TRUE(testing::makeNamedPipe(folder));
  } else {
    writeFile(folder, "a file");
  }
  EXPECT_EQ(makeFolder(folder), ENOTDIR);
  EXPECT_EQ(makeFolders(folder + "/inside"), ENOTDIR);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile, ::testing::Values(InTheWay::namedPipe, InTheWay::folder),
                         [](const auto& info) { return info.param == InTheWay::namedPipe ? "NamedPipe" : "Folder"; });

TEST(Files, AReadNamesWhyItFailed) {
  TempFolder temp;
  int error = 0;
  EXPECT_FALSE(readUpTo(temp.file("missing.txt"), 10, &error).has_value());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(readUpTo("", 10, &error).has_value());
  EXPECT_EQ(error, ENOENT);
  writeFile(temp.file("there.txt"), "there");
  EXPECT_EQ(readUpTo(temp.file("there.txt"), 10, &error), "there");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(makeFolder(temp.path()), 0) << "an existing folder is made already";
  EXPECT_TRUE(readAll(temp.file("missing.txt"), 10, &error).empty());
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(readAll(temp.file("there.txt"), 4, &error).empty());
  EXPECT_EQ(error, 0) << "a file too large for the caller is no error of the system";
  EXPECT_EQ(readAll(temp.file("there.txt"), 5, &error).size(), 5u);
  EXPECT_EQ(error, 0);
}

TEST(Files, ErrorsInTheSystemsOwnWords) {
  EXPECT_EQ(errorText(EISDIR), "Is a directory");
  EXPECT_EQ(errorText(ENOSPC), "No space left on device");
  EXPECT_EQ(errorText(notRegularFile), "not a regular file");
}

// The temporary beside the file is the caller's to name; one left half done by a failed step is removed.
TEST(Files, ReplacesWholeThroughTheTemporaryNamed) {
  TempFolder temp;
  const std::string path = temp.file("picture.halves");
  EXPECT_EQ(replaceWhole(path, "first", ".being").failed, ReplaceResult::Step::done);
  EXPECT_EQ(readFile(path), "first");
  EXPECT_FALSE(testing::exists(path + ".being"));

  // A folder where the file goes: written, but it cannot be moved there.
  const std::string folder = temp.file("taken");
  ASSERT_EQ(makeFolder(folder), 0);
  const ReplaceResult result = replaceWhole(folder, "second", ".being");
  EXPECT_EQ(result.failed, ReplaceResult::Step::move);
  EXPECT_EQ(result.error, EISDIR);
  EXPECT_FALSE(testing::exists(folder + ".being"));
}

// Whatever waits under the temporary's name, the bytes go into a file the writer created itself: a link there
// must not carry them into the file it names, and a plain file an interrupted write left is cleared.
TEST(Files, TheTemporaryIsCreatedAfresh) {
  enum class Left { leftOverFile, symbolicLink, hardLink };
  struct Case {
    const char* what;
    Left left;
    ReplaceResult::Step failed;
    const char* kept;
  };
  const Case cases[] = {
      {"a plain file left by a write cut short", Left::leftOverFile, ReplaceResult::Step::done, "new"},
      {"a symbolic link to another file", Left::symbolicLink, ReplaceResult::Step::create, "old"},
      {"a second name of another file", Left::hardLink, ReplaceResult::Step::done, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const std::string path = temp.file("kept.bin");
    const std::string temporary = path + ".writing.7";
    const std::string other = temp.file("other.txt");
    writeFile(path, "old");
    writeFile(other, "someone else's");
    if (c.left == Left::leftOverFile) writeFile(temporary, "half a file from before");
    if (c.left == Left::symbolicLink) {
      ASSERT_EQ(::symlink(other.c_str(), temporary.c_str()), 0);
    }
    if (c.left == Left::hardLink) {
      ASSERT_EQ(::link(other.c_str(), temporary.c_str()), 0);
    }

    const ReplaceResult result = replaceWhole(path, "new", ".writing.7");
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(readFile(path), c.kept);
    EXPECT_EQ(readFile(other), "someone else's");
  }
}

TEST(Files, MovesAFileOverAnother) {
  TempFolder temp;
  writeFile(temp.file("a"), "a");
  writeFile(temp.file("b"), "b");
  EXPECT_EQ(moveFile(temp.file("a"), temp.file("b")), 0);
  EXPECT_EQ(readFile(temp.file("b")), "a");
  EXPECT_EQ(moveFile(temp.file("a"), temp.file("b")), ENOENT);
}

// The log is pointed at in a child process, since it takes the standard streams. The child's standard error
// leads to `errors` first, so that what it says there about the log can be read.
class LogFile : public ::testing::Test {
 protected:
  // Runs redirectLog(path) in a child that then logs `line` on its standard output, `times` times; answers the
  // child's exit code (0 when both streams led to the file), or nothing when it did not end within 5 seconds.
  // With `fileLimit`, the child's files may grow no larger (a full disk as the log sees it).
  std::optional<int> redirectInChild(const std::string& path, const std::string& line, int times = 1,
                                     rlim_t fileLimit = RLIM_INFINITY) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int errorsFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(errorsFile, STDERR_FILENO);
      if (fileLimit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      const bool ok = redirectLog(path);
      for (int time = 0; time < times; ++time) logOut("%s", line.c_str());
      ::_exit(ok ? 0 : 1);
    }
    for (int waited = 0; waited < 500; ++waited) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
  }

  TempFolder temp;
  std::string log = temp.file("log.txt");
  std::string errors = temp.file("errors.txt");
};

TEST_F(LogFile, IsEmptiedAndTakesBothStreams) {
  writeFile(log, "an earlier run's lines\n");
  EXPECT_EQ(redirectInChild(log, "start: a line\n"), 0);
  EXPECT_EQ(readFile(log), "start: a line\n");
  EXPECT_EQ(readFile(errors), "");
}

TEST_F(LogFile, HeldByAnotherCopyIsLeftWholeAndSaidOnceOnStandardError) {
  writeFile(log, "the first copy's lines\n");
  const int first = ::open(log.c_str(), O_WRONLY);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(redirectInChild(log, "a second copy's line\n"), 1);
  ::close(first);
  EXPECT_EQ(readFile(log), "the first copy's lines\n");
  EXPECT_EQ(readFile(errors), "log: " + log +
                                  " is held by another copy of Sonorelume on the same folder, so this one logs "
                                  "nothing\n");
}

// A log the disk cannot take (the file may grow no further) is said once on the standard error the program was
// given, with the reason, however many lines it then fails to take.
TEST_F(LogFile, ALogThatCannotBeWrittenIsSaidOnceOnStandardError) {
  // The limit holds for the standard error's file too, which the one line fits in.
  EXPECT_EQ(redirectInChild(log, std::string(300, 'x') + "\n", 3, 200), 0);
  EXPECT_EQ(readFile(errors), "log: " + log + " could not be written (File too large), so what follows is not logged\n");
  EXPECT_EQ(readFile(log), std::string(200, 'x')) << "as much as the disk took";
}

TEST_F(LogFile, ANamedPipeOrAFolderIsRefusedAtOnceAndSaidOnStandardError) {
  ASSERT_TRUE(testing::makeNamedPipe(log));
  EXPECT_EQ(redirectInChild(log, "a line\n"), 1) << "the child ended at once, without the log";
  EXPECT_EQ(readFile(errors), "log: " + log + " could not be opened (not a regular file), so nothing is logged\n");

  const std::string folder = temp.file("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  EXPECT_EQ(redirectInChild(folder, "a line\n"), 1);
  EXPECT_EQ(readFile(errors), "log: " + folder + " could not be opened (Is a directory), so nothing is logged\n");
}

}  // namespace
}  // namespace lum::os
