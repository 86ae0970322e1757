// The computer's facts for the station hall's board: memory rounded to whole gibibytes, disk sizes in whole
// gigabytes, names folded for the flaps, what a probe of this machine gathers set against the system's own
// tools, and the asker that gathers on its own thread: one thread at a time, nothing taken before it ends, and
// a thread that cannot be started leaving the asker free to ask again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "places/vol5/DepartureHostFacts.h"

namespace lum {
namespace {

// Runs a shell command through popen and returns all of its standard output. If popen fails, the
// result is empty, and the callers below read an empty result as "tool not available" and skip
// their comparison.
std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    // fgets reads at most 511 bytes at a time, and the pieces are appended, so a longer line still
    // arrives whole.
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

TEST(DepartureHostFactsTest, MemoryDiskAndNamesAreCountedAndFoldedForTheBoard) {
  struct Memory {
    std::uint64_t bytes;
    std::int32_t gigabytes;
  };
  // Memory rounds to the nearest whole gibibyte, with halves going up. 17179869184 is exactly 16 ×
  // 2^30, so 16. 17716740096 is exactly 16.5 × 2^30, so 17. 536870911 is one byte under half a
  // gibibyte, so 0, while 536870912 is exactly half, so 1.
  for (const Memory& memory : {Memory{17179869184ull, 16}, Memory{17716740096ull, 17}, Memory{536870911ull, 0},
                               Memory{536870912ull, 1}, Memory{0, 0}}) {
    EXPECT_EQ(hostMemoryGigabytes(memory.bytes), memory.gigabytes) << memory.bytes;
  }
  // Disk sizes count decimal gigabytes of 10^9 bytes and round down: 999999999 gives 0 and
  // 512110190592 gives 512. 2×10^15 would be 2000000, but the result stops at 999999.
  EXPECT_EQ(diskGigabytes(999999999ull), 0);
  EXPECT_EQ(diskGigabytes(512110190592ull), 512);
  EXPECT_EQ(diskGigabytes(2000000000000000ull), 999999);

  struct Name {
    const char* given;
    const char* folded;
  };
  // The folding keeps the name up to its first dot, takes accents off letters and drops the two
  // bytes after "Zoe". It keeps Æ and Ø as they are. A leading dot leaves nothing, and a string
  // with a lone high byte comes back unchanged.
  for (const Name& name : {Name{"studio.example.org", "studio"}, Name{"Sébastien-PC", "Sebastien-PC"},
                           Name{"Zoe\xCC\x88", "Zoe"}, Name{"ÅngströmÆØ", "AngstromÆØ"}, Name{"", ""},
                           Name{".hidden", ""}, Name{"bad\xE9tail", "bad\xE9tail"}}) {
    EXPECT_EQ(foldedComputerName(name.given), name.folded) << name.given;
  }
}

TEST(DepartureHostFactsTest, AProbeOfThisMachineAgreesWithTheSystemsOwnTools) {
  const HostFacts facts = gatherHostFacts();
  std::set<std::string> cores;
  // lscpu -p=core,socket prints one line per logical CPU, with "#" header lines. Collecting the
  // distinct core,socket pairs in a set counts physical cores, so hyperthreads sharing a core
  // count once.
  std::istringstream lscpu(commandOutput("lscpu -p=core,socket 2>/dev/null"));
  for (std::string line; std::getline(lscpu, line);) {
    if (!line.empty() && line[0] != '#') cores.insert(line);
  }
  if (!cores.empty()) {
    EXPECT_EQ(facts.cores, int(cores.size()));
  }
  EXPECT_GT(facts.cores, 0);

  // hostname ends its output with a newline, so trailing newlines and spaces are stripped before
  // the comparison.
  std::string shortName = commandOutput("hostname -s 2>/dev/null");
  while (!shortName.empty() && (shortName.back() == '\n' || shortName.back() == ' ')) shortName.pop_back();
  if (!shortName.empty()) {
    EXPECT_EQ(facts.computerName, foldedComputerName(shortName));
  }

  // -B1000000000 gives sizes in 10^9-byte units, matching diskGigabytes. --output=size prints a
  // header and one value, and tail -1 keeps the value. The size is that of the filesystem holding
  // $HOME.
  std::istringstream df(commandOutput("df -B1000000000 --output=size \"$HOME\" 2>/dev/null | tail -1"));
  long long size = 0;
  if (df >> size) {
    // diskGigabytes rounds down, so the two values may differ by one.
    EXPECT_NEAR(facts.diskGigabytes, size, 1);  // df rounds the size up
  }
  EXPECT_LE(facts.freeGigabytes, facts.diskGigabytes);
  EXPECT_GT(facts.uptimeSeconds, 0u);
  EXPECT_EQ(facts.thermalState, 0);
  EXPECT_GE(facts.screens, 0);
}

// The second constructor argument replaces thread creation. Here it only stores each body, so the
// test decides when the "thread" has finished.
TEST(DepartureHostFactsTest, TheAskerGathersOnOneThreadAtATimeAndSurvivesAThreadThatCannotStart) {
  std::vector<std::function<void()>> started;
  int gathered = 0;
  DepartureHostAsker asker(
      [&gathered] {
        HostFacts facts;
        // Each gathering numbers its result, so cores shows which gathering was taken.
        facts.cores = ++gathered;
        return facts;
      },
      [&started](std::function<void()> body) { started.push_back(std::move(body)); });
  HostFacts out;
  // A value no gathering produces, to show that a failed take leaves out untouched.
  out.cores = -7;
  asker.ask();
  asker.ask();
  ASSERT_EQ(started.size(), 1u) << "a second ask while the first gathers starts nothing";
  EXPECT_FALSE(asker.take(out));
  EXPECT_EQ(out.cores, -7) << "nothing taken before the thread ends";
  // Running the stored body stands in for the thread running to its end.
  started[0]();
  EXPECT_TRUE(asker.take(out));
  EXPECT_EQ(out.cores, 1);
  EXPECT_FALSE(asker.take(out)) << "facts are taken once";

  bool refuse = true;
  // Throwing std::system_error with resource_unavailable_try_again mimics std::thread failing to
  // start. ask must absorb it and leave no gathering marked as pending.
  DepartureHostAsker failing(gatherHostFacts, [&](std::function<void()> body) {
    if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    started.push_back(std::move(body));
  });
  failing.ask();
  refuse = false;
  failing.ask();
  // started already holds the one body from the first asker, so two means the second ask of
  // failing started one.
  EXPECT_EQ(started.size(), 2u) << "a thread that could not start leaves the asker free to ask again";
}

TEST(DepartureHostFactsTest, AThreadOfItsOwnHandsItsFactsOver) {
  // With no starter given, a real thread gathers.
  DepartureHostAsker asker([] {
    HostFacts facts;
    facts.computerName = "gathered";
    return facts;
  });
  asker.ask();
  HostFacts out;
  // Polls every millisecond for about two seconds at most, until take succeeds.
  for (int tries = 0; tries < 2000 && !asker.take(out); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(out.computerName, "gathered");
}

}  // namespace
}  // namespace lum
