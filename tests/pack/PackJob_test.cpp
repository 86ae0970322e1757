// The job's decisions without a network: how an answer head is judged, how the transfer retries and resumes,
// the guard around the job, and the fetcher that runs it on a thread.
#include "pack/PackJob.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

#include "os/Sha256.h"
#include "pack/PackFetcher.h"
#include "testing/TempFolder.h"
#include "win/Inflate.h"

namespace lum::win {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// One response head (status, start of range, total length), the offset the job asked from, and the
// verdict expected for them.
struct HeadCase {
  std::int32_t status;
  std::int64_t start;
  std::uint64_t total;
  std::uint64_t offset;
  RangeVerdict verdict;
};

// The list's size here is 1000. A 200 starts over from the start even when 500 bytes were asked
// for, and a total of 0 is allowed with it. A 206 is appended only when its start equals the
// offset and its total equals 1000; it is refused with a total of 0. A 416 means the file is
// already whole only when the offset is 1000. Any 5xx is a server fault, while 404 and 302 are
// unexpected.
TEST(PackRangeHeads, AreJudgedAgainstTheList) {
  constexpr std::uint64_t b = 1000;
  const HeadCase cases[] = {
      {200, 0, 1000, 0, RangeVerdict::fromStart},     {200, 0, 0, 500, RangeVerdict::fromStart},
      {200, 0, 999, 0, RangeVerdict::otherFile},      {206, 500, 1000, 500, RangeVerdict::appending},
      {206, 400, 1000, 500, RangeVerdict::otherFile}, {206, 500, 0, 500, RangeVerdict::otherFile},
      {206, 500, 1001, 500, RangeVerdict::otherFile}, {206, -1, 0, 500, RangeVerdict::otherFile},
      {416, 0, 1000, 1000, RangeVerdict::alreadyWhole}, {416, 0, 0, 1000, RangeVerdict::alreadyWhole},
      {416, 0, 1000, 500, RangeVerdict::otherFile},   {416, 0, 2000, 1000, RangeVerdict::otherFile},
      {500, 0, 0, 0, RangeVerdict::serverFault},      {599, 0, 0, 0, RangeVerdict::serverFault},
      {404, 0, 0, 0, RangeVerdict::unexpected},       {302, 0, 0, 0, RangeVerdict::unexpected},
  };
  for (const HeadCase& test : cases) {
    // The head is built as {status, start, total}, followed by the offset and the list's size.
    EXPECT_EQ(judgeRangeHead({test.status, test.start, test.total}, test.offset, b), test.verdict)
        << test.status << " " << test.start << " " << test.total << " @" << test.offset;
  }
}

// A site made of answers given in turn: each answer is a head and the bytes of the archive it carries.
struct Answer {
  // When false, fetchRange returns having set only `reached`: no head and no bytes.
  bool reached = true;
  std::int32_t status = 200;
  std::uint64_t from = 0;   // first byte of the archive sent
  std::uint64_t count = 0;  // bytes sent; the head announces `announced` (all to the end when 0)
  std::uint64_t announced = 0;
  bool stalled = false;  // the body stopped coming after its bytes
  double seconds = 0;    // how long the answer takes
};

// Answers fetchText with the list and status 200 every time. Each fetchRange call records its
// offset and uses up the next scripted answer.
class ScriptedSite final : public PackSource {
 public:
  ScriptedSite(std::string list, std::string archive) : list_(std::move(list)), archive_(std::move(archive)) {}

  PackText fetchText(std::string_view, std::size_t) override { return {true, 200, list_}; }

  PackRangeResult fetchRange(std::string_view, std::uint64_t offset, const PackHeadCheck& headCheck,
                             const PackSink& sink) override {
    // Recorded before the queue is looked at, so calls made after the script has run out are
    // counted too.
    offsets.push_back(offset);
    // A default result once the script is used up.
    if (answers.empty()) return {};
    const Answer answer = answers.front();
    answers.pop_front();
    // The delay comes before the head, so a deadline can pass while an answer is still being
    // waited for.
    std::this_thread::sleep_for(std::chrono::duration<double>(answer.seconds));
    PackRangeResult result;
    result.reached = answer.reached;
    if (!answer.reached) return result;
    const std::uint64_t total = archive_.size();
    // The start is given only for a 206. The total is always this archive's size, so an archive
    // longer than the list announces the wrong total.
    result.head = {answer.status, answer.status == 206 ? static_cast<std::int64_t>(answer.from) : 0, total};
    // The job's head check decides here: if it refuses, the result carries the head but no bytes.
    if (!headCheck(result.head)) return result;
    // A count of 0 means up to the end. For example, from 500 in 3000 bytes sends 2500.
    const std::uint64_t count = answer.count != 0 ? answer.count : total - answer.from;
    const std::span<const std::byte> bytes = std::as_bytes(std::span(archive_)).subspan(answer.from, count);
    // A false from the sink means the job asked to stop; the result is then marked stopped.
    if (!sink(bytes)) {
      result.stopped = true;
      return result;
    }
    // For example, 0 + 500 < 3000 marks that answer as cut short.
    result.cutShort = answer.from + count < total;
    // Stalled is reported even when the answer brought bytes.
    result.stalled = answer.stalled;
    return result;
  }

  std::deque<Answer> answers;
  std::vector<std::uint64_t> offsets;

 private:
  std::string list_;
  std::string archive_;
};

// An archive that is not a ZIP, with a list that matches it: enough to see the transfer, which stops at the
// unpacking with "not a ZIP".
class PackTransfer : public ::testing::Test {
 protected:
  // 3000 bytes, each being its index times 7 cut down to a char. The list gives that size and the
  // archive's real SHA-256, so the download passes its check and only the unpacking fails.
  // "unpacked 10" feeds the room sums below.
  PackTransfer() : archive_(3000, 'z') {
    for (std::size_t at = 0; at < archive_.size(); ++at) archive_[at] = static_cast<char>(at * 7);
    os::Sha256 digest;
    digest.add(std::as_bytes(std::span(archive_)));
    list_ = "zip Sonorelume-Linux-Wide-Pack.zip\nbytes 3000\nunpacked 10\nfiles 1\nsha256 " +
            hexDigest(digest.finish()) + "\n";
  }

  // No freeSpace is set. Attempts keep PackJobSetup's own value, which the give-up tests below
  // expect to allow three failures.
  PackJobSetup setup() const {
    PackJobSetup made;
    made.listUrl = "https://site/list";
    made.zipUrl = "https://site/zip";
    made.programRoot = root_->path();
    made.inflate = inflateRawPieces;
    made.retryPause = 0.01;
    return made;
  }

  PackOutcome run(ScriptedSite& site) {
    std::atomic<bool> stop{false};
    return runPackJob(setup(), site, [](const PackProgress&) {}, stop);
  }

  // Both live in the program root's Bakes folder.
  std::string part() const { return root_->file("Bakes/" + std::string(packPartName)); }
  std::string resume() const { return root_->file("Bakes/" + std::string(packResumeName)); }

  // Replaces the folder, which is why root_ is held by pointer: each table case then starts with
  // no part and no record.
  void freshRoot() { root_ = std::make_unique<TempFolder>(); }

  std::string archive_;
  std::string list_;
  std::unique_ptr<TempFolder> root_ = std::make_unique<TempFolder>();
};

// Every answer brings 500 bytes and then breaks off. Because each attempt makes progress, the
// count of failures never reaches three, and five requests reach the end at 3000.
TEST_F(PackTransfer, RetriesWithoutEndWhileEachAttemptBringsBytes) {
  ScriptedSite site(list_, archive_);
  site.answers = {{true, 200, 0, 500}, {true, 206, 500, 500}, {true, 206, 1000, 500},
                  {true, 206, 1500, 500}, {true, 206, 2000, 1000}};
  const PackOutcome outcome = run(site);
  EXPECT_EQ(outcome.text, "not a ZIP: no end of central directory record");
  EXPECT_EQ(site.offsets, (std::vector<std::uint64_t>{0, 500, 1000, 1500, 2000}));
}

// A body that stalls is a failed attempt even when some of it came; one that breaks off after bringing bytes is
// not (above).
TEST_F(PackTransfer, GivesUpAfterThreeStallsThoughEachBroughtBytes) {
  // Three stalls each bring 500 bytes, so 1500 of 3000 bytes, which is 50 percent, are held when
  // the job gives up. The fourth answer is never asked for.
  ScriptedSite site(list_, archive_);
  site.answers = {{true, 200, 0, 500, 0, true}, {true, 206, 500, 500, 0, true}, {true, 206, 1000, 500, 0, true},
                  {true, 206, 1500, 1500}};
  const PackOutcome outcome = run(site);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::cutOff) << outcome.text;
  EXPECT_EQ(outcome.text, "the download was cut off");
  EXPECT_EQ(outcome.percent, 50);
  EXPECT_EQ(site.offsets, (std::vector<std::uint64_t>{0, 500, 1000}));
}

// However many attempts are left, the download ends at its deadline: here long before the site, sending a
// little at a time, would have brought it all.
TEST_F(PackTransfer, EndsAtItsDeadlineWhateverAttemptsAreLeft) {
  ScriptedSite site(list_, archive_);
  // Thirty answers of 100 bytes each, 0.2 seconds apart, would need about 6 seconds in all,
  // against a deadline of 0.5.
  for (std::uint64_t from = 0; from < 3000; from += 100) {
    site.answers.push_back({true, from == 0 ? 200 : 206, from, 100, 0, false, 0.2});
  }
  PackJobSetup job = setup();
  job.attempts = 1000;
  job.deadline = 0.5;
  std::atomic<bool> stop{false};
  const PackOutcome outcome = runPackJob(job, site, [](const PackProgress&) {}, stop);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::cutOff) << outcome.text;
  EXPECT_EQ(outcome.text, "the download did not end in its time");
  EXPECT_LT(site.offsets.size(), 30u) << "the site was not asked for the rest";
}

TEST_F(PackTransfer, GivesUpAfterThreeAttemptsWithoutProgress) {
  struct GiveUp {
    const char* name;
    std::deque<Answer> answers;
    PackOutcomeKind kind;
    const char* text;
    std::int32_t percent;
  };
  // Reaching the site once with 1500 bytes and then failing three times is cut off at 50 percent,
  // yet its text is still "not reached". Three 5xx answers are cut off at 0. A 403 ends the job
  // after one answer.
  const GiveUp cases[] = {
      {"never reached", {{false}, {false}, {false}}, PackOutcomeKind::offline, "the site was not reached", 0},
      {"reached once, then not", {{true, 200, 0, 1500}, {false}, {false}, {false}}, PackOutcomeKind::cutOff,
       "the site was not reached", 50},
      {"server faults", {{true, 503}, {true, 500}, {true, 502}}, PackOutcomeKind::cutOff, "the download was cut off", 0},
      {"another file each time",
       {{true, 206, 1, 10}, {true, 206, 1, 10}, {true, 206, 1, 10}},
       PackOutcomeKind::damaged,
       "the site answered with another file than the list's",
       -1},
      {"a status that is no answer", {{true, 403}}, PackOutcomeKind::notFound, "the site answered 403", -1},
  };
  for (const GiveUp& test : cases) {
    // Each case gets its own empty folder, so no part or record carries over from the case before.
    freshRoot();
    ScriptedSite site(list_, archive_);
    site.answers = test.answers;
    // The first answer of "another file" must come for a resumed download: give it a partial file.
    if (test.kind == PackOutcomeKind::damaged) {
      fs::create_directories(root_->file("Bakes"));
      testing::writeFile(part(), archive_.substr(0, 1));
    }
    const PackOutcome outcome = run(site);
    EXPECT_EQ(outcome.kind, test.kind) << test.name << ": " << outcome.text;
    EXPECT_EQ(outcome.text, test.text) << test.name;
    EXPECT_EQ(outcome.percent, test.percent) << test.name;
  }
}

// A disk that fills while the download is written (a limit on the size of a file stands for it): the outcome is
// no room, with the bytes the pack still needs free and the bytes it keeps filled in for the message.
TEST_F(PackTransfer, ADiskThatFillsDuringTheDownloadSaysHowMuchRoomIsNeeded) {
  ScriptedSite site(list_, archive_);
  site.answers = {{true, 200, 0, 0}};
  PackJobSetup job = setup();
  int asked = 0;
  // The first call reports 1 TiB, so the room check before the download passes. Every later call
  // reports 4096.
  job.freeSpace = [&asked](const std::string&) -> std::uint64_t { return ++asked == 1 ? 1ull << 40 : 4096; };
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit full = before;
  // Files may hold at most 1000 bytes. With SIGXFSZ ignored, a write past that fails instead of
  // ending the process.
  full.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  std::atomic<bool> stop{false};
  const PackOutcome outcome = runPackJob(job, site, [](const PackProgress&) {}, stop);
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::noRoom) << outcome.text;
  EXPECT_EQ(outcome.text, "the download could not be written to " + part());
  // 10 unpacked bytes, plus the 2000 of 3000 not yet written beyond the 1000 that fit, plus 512
  // MiB: 536872922 in all.
  EXPECT_EQ(outcome.needBytes, 10 + (3000 - 1000) + (512ull << 20)) << "the unpacked bytes, the rest and a margin";
  EXPECT_EQ(outcome.keepBytes, 10u);
  const PackMessage message = outcomeMessage(outcome.kind, outcome.percent, outcome.needBytes, outcome.keepBytes);
  // That need of about 537 million bytes must be shown as 0.5 GB.
  EXPECT_NE((message.heading + message.body).find("it needs 0.5 GB free"), std::string::npos) << message.heading;
}

TEST_F(PackTransfer, ResumesOnlyAPartialFileOfThisList) {
  struct ResumeCase {
    const char* name;
    std::string partBytes;
    bool recordMatches;
    std::uint64_t firstOffset;
  };
  // Only a record holding this list's digest lets the 700 bytes be resumed. A record for another
  // list, an empty part, and a part longer than the list's 3000 bytes all start again from 0.
  const ResumeCase cases[] = {
      {"matching record", archive_.substr(0, 700), true, 700},
      {"record of another list", archive_.substr(0, 700), false, 0},
      {"empty part", "", true, 0},
      {"part longer than the list", archive_ + "x", true, 0},
  };
  for (const ResumeCase& test : cases) {
    freshRoot();
    fs::create_directories(root_->file("Bakes"));
    testing::writeFile(part(), test.partBytes);
    const auto list = parsePackList(list_);
    testing::writeFile(resume(), test.recordMatches ? hexDigest(list->sha256) : std::string(64, '0'));
    ScriptedSite site(list_, archive_);
    // The answer matches the expected start: a 206 when resuming, a 200 from 0, and a count of 0
    // sends the rest.
    site.answers = {{true, test.firstOffset == 0 ? 200 : 206, test.firstOffset, 0}};
    const PackOutcome outcome = run(site);
    ASSERT_FALSE(site.offsets.empty()) << test.name;
    EXPECT_EQ(site.offsets.front(), test.firstOffset) << test.name;
    EXPECT_EQ(outcome.text, "not a ZIP: no end of central directory record") << test.name;
    // Once the unpacking finds no ZIP, the part must be gone.
    EXPECT_FALSE(fs::exists(part())) << test.name << ": a damaged download is thrown away";
  }
}

// A part of the full 3000 bytes with a matching record needs no request at all, so the script
// stays empty.
TEST_F(PackTransfer, AWholePartialFileGoesStraightToTheCheck) {
  fs::create_directories(root_->file("Bakes"));
  testing::writeFile(part(), archive_);
  testing::writeFile(resume(), hexDigest(parsePackList(list_)->sha256));
  ScriptedSite site(list_, archive_);
  EXPECT_EQ(run(site).text, "not a ZIP: no end of central directory record");
  EXPECT_TRUE(site.offsets.empty());
}

// The head announces a total of 3010 against the list's 3000, which the judge treats as another
// file on every attempt.
TEST_F(PackTransfer, RefusesABodyLongerThanTheList) {
  ScriptedSite site(list_ , archive_ + std::string(10, 'x'));
  site.answers = {{true, 200, 0, 0}, {true, 200, 0, 0}, {true, 200, 0, 0}};
  const PackOutcome outcome = run(site);
  EXPECT_EQ(outcome.text, "the site answered with another file than the list's");
}

// A standard exception whose message the guard must pass on as the outcome's text.
struct DiskTrouble : std::runtime_error {
  DiskTrouble() : std::runtime_error("the disk said no") {}
};

// Sources whose list fetch throws, for the guard.
template <typename Thrown>
class ThrowingSite final : public PackSource {
 public:
  // Thrown from the list fetch, so the guard is tested with an exception coming from the job's own
  // work.
  PackText fetchText(std::string_view, std::size_t) override { throw Thrown(); }
  PackRangeResult fetchRange(std::string_view, std::uint64_t, const PackHeadCheck&, const PackSink&) override {
    return {};
  }
};

TEST(PackGuard, TurnsEscapesIntoOutcomes) {
  std::atomic<bool> stop{false};
  // A default setup is enough, because the throw comes before anything in it is used.
  const auto guarded = [&](PackSource& source) { return runPackJob({}, source, [](const PackProgress&) {}, stop); };
  ThrowingSite<std::bad_alloc> noMemory;
  const PackOutcome memory = guarded(noMemory);
  // bad_alloc becomes cannotSave with its own text, not noRoom.
  EXPECT_EQ(memory.kind, PackOutcomeKind::cannotSave) << "running out of memory is not a full disk";
  EXPECT_EQ(memory.text, "not memory enough");
  ThrowingSite<DiskTrouble> error;
  const PackOutcome standard = guarded(error);
  EXPECT_EQ(standard.kind, PackOutcomeKind::cannotSave);
  EXPECT_EQ(standard.text, "the disk said no");
  // A thrown int is no std::exception, so only the generic text can be given.
  ThrowingSite<int> odd;
  EXPECT_EQ(guarded(odd).text, "an exception");
}

// A site that is never reached, so that the job spends its time in retry pauses.
class UnreachableSite final : public PackSource {
 public:
  // A well-formed list of 10 bytes, so that the job moves on to the download, which never
  // connects.
  PackText fetchText(std::string_view, std::size_t) override {
    return {true, 200, "zip Sonorelume-Linux-Wide-Pack.zip\nbytes 10\nunpacked 10\nfiles 1\nsha256 " +
                           std::string(64, 'a') + "\n"};
  }
  PackRangeResult fetchRange(std::string_view, std::uint64_t, const PackHeadCheck&, const PackSink&) override {
    // An empty result, which the job treats as not reached, as the offline outcome in the next
    // test shows.
    return {};
  }
};

TEST(PackFetcherThread, StopsAJobInARetryPauseAtOnce) {
  TempFolder root;
  PackJobSetup setup;
  setup.programRoot = root.path();
  // A pause of 30 seconds: destroying the fetcher must not wait it out.
  setup.retryPause = 30.0;
  auto fetcher = std::make_unique<PackFetcher>(setup, std::make_unique<UnreachableSite>());
  ASSERT_TRUE(fetcher->start());
  EXPECT_FALSE(fetcher->start()) << "a second start starts nothing";
  // Polls for up to 2000 × 5 ms, which is 10 seconds, until the job reports downloading.
  for (int wait = 0; wait < 2000 && fetcher->poll().progress.stage != PackStage::downloading; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(fetcher->poll().progress.stage, PackStage::downloading);
  EXPECT_FALSE(fetcher->poll().finished);
  const auto before = std::chrono::steady_clock::now();
  // Destroying the fetcher stops and ends its thread. Taking under a second shows that the retry
  // pause is cut short.
  fetcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(PackFetcherThread, ReportsTheOutcomeOnceFinished) {
  TempFolder root;
  PackJobSetup setup;
  setup.programRoot = root.path();
  // With no pause, the failed attempts run straight through to the outcome.
  setup.retryPause = 0.0;
  PackFetcher fetcher(setup, std::make_unique<UnreachableSite>());
  ASSERT_TRUE(fetcher.start());
  PackStatus status;
  // Polls for up to 1000 × 10 ms, which is 10 seconds, keeping the last status seen.
  for (int wait = 0; wait < 1000 && !(status = fetcher.poll()).finished; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(status.finished);
  // The final stage is failed, and the kind shows that the site was never reached.
  EXPECT_EQ(status.progress.stage, PackStage::failed);
  EXPECT_EQ(status.outcome.kind, PackOutcomeKind::offline);
  // Without a source, start refuses and no thread is started.
  PackFetcher withoutSource(setup, nullptr);
  EXPECT_FALSE(withoutSource.start());
}

}  // namespace
}  // namespace lum::win
