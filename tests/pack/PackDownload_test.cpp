// The whole pack job against a local HTTPS site: the happy path, resuming, stopping, and every way the site or
// the disk can refuse.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>

#include "PackSite.h"
#include "pack/PackJob.h"
#include "win/Inflate.h"

namespace lum::win {
namespace {

namespace fs = std::filesystem;
using testing::PackSite;
using testing::TempFolder;
using testing::readFile;

// Holds a run's final outcome together with every progress report, in the order they arrived.
struct JobRun {
  PackOutcome outcome;
  std::vector<PackProgress> progress;
};

class PackDownload : public ::testing::Test {
 protected:
  // The knob strings go into the site's URLs and choose how the site behaves. The program and the
  // pack files live in two separate temporary folders. Three attempts and a pause of 0.05 keep the
  // failing cases short, and "ServerFaultThreeTimes" relies on that count of three.
  PackJobSetup setup(const PackSite& site, const std::string& listKnobs = "plain",
                     const std::string& zipKnobs = "plain") const {
    PackJobSetup made;
    made.listUrl = site.listUrl(listKnobs);
    made.zipUrl = site.zipUrl(zipKnobs);
    made.programRoot = program();
    made.packsRoot = local_.file("Packs");
    made.inflate = inflateRawPieces;
    made.attempts = 3;
    made.retryPause = 0.05;
    return made;
  }

  // The stop flag lives for this one call only. The progress callback records each report and
  // raises the flag the first time stopWhen says yes; the job reads that same flag by reference.
  static JobRun run(const PackJobSetup& setup, PackSource& source,
                    const std::function<bool(const PackProgress&)>& stopWhen = {}) {
    JobRun result;
    std::atomic<bool> stop{false};
    result.outcome = runPackJob(
        setup, source,
        [&](const PackProgress& progress) {
          result.progress.push_back(progress);
          // An empty stopWhen means the run is never stopped from here.
          if (stopWhen && stopWhen(progress)) stop = true;
        },
        stop);
    return result;
  }

  // The fourth value is the receive wait, which the stall and deadline tests shorten from 60000 to
  // 1000. The site's own CA file is passed in, so its certificate is accepted.
  static std::unique_ptr<PackSource> sourceFor(const PackSite& site, std::int32_t receive = 60000) {
    return makeWinHttpSource(packAgent, {30000, 30000, 30000, receive}, site.caFile());
  }

  std::string program() const { return program_.path(); }
  std::string bakes() const { return program_.file("Bakes"); }

  // The files left in the pack folder besides the pictures and the record.
  std::vector<std::string> leftOvers() const {
    std::vector<std::string> found;
    // Only these three working files are looked for; any of them still in Bakes means the job did
    // not clear up after itself.
    for (const auto name : {packPartName, packResumeName, packUnpackingName}) {
      if (fs::exists(bakes() + "/" + std::string(name))) found.emplace_back(name);
    }
    return found;
  }

  // Counts the non-overlapping matches of the pattern across the whole text.
  static int countMatches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), expression),
                                          std::sregex_iterator()));
  }

  // Made fresh for each test, so every test starts with empty folders.
  TempFolder program_;
  TempFolder local_;
};

TEST_F(PackDownload, BringsThePackInWhole) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  // The needed room is computed from the same list file the site serves, so it matches the job's
  // own sum.
  const auto list = parsePackList(readFile(site.packFile("Sonorelume-Linux-Wide-Pack.txt")));
  ASSERT_TRUE(list);
  PackJobSetup job = setup(site);
  // Exactly the room the job needs is enough.
  job.freeSpace = [&](const std::string&) { return list->unpacked + list->bytes + (512ull << 20); };
  const auto source = sourceFor(site);
  const JobRun done = run(job, *source);

  EXPECT_EQ(done.outcome.kind, PackOutcomeKind::got) << done.outcome.text;
  EXPECT_EQ(done.outcome.path, program());
  // Every regular file in the site's tree must appear under the program folder at the same
  // relative path, with the same bytes.
  for (const auto& entry : fs::recursive_directory_iterator(site.treeFolder())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), site.treeFolder()).string();
    EXPECT_TRUE(readFile(program() + "/" + name) == readFile(entry.path().string())) << name;
  }
  // The record kept in Bakes is exactly what writePackRecord makes from the list.
  EXPECT_EQ(readFile(bakes() + "/wide-pack.txt"), writePackRecord(*list));
  EXPECT_TRUE(leftOvers().empty());
  const std::string requests = site.requests();
  // Each logged request reads path, then the range or "-", then the agent. There must be one
  // archive request without a range that carries the pack agent, and no other archive request at
  // all.
  EXPECT_EQ(countMatches(requests, R"(\.zip - Sonorelume/3\.4\.0\n)"), 1) << requests;
  EXPECT_EQ(countMatches(requests, R"(\.zip )"), 1) << requests;
  ASSERT_FALSE(done.progress.empty());
  EXPECT_EQ(done.progress.back().stage, PackStage::done);
}

TEST_F(PackDownload, ResumesWhereTheConnectionBroke) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  const auto source = sourceFor(site);
  // With "cut1500000" the site breaks the archive off after 1500000 bytes, so the job must finish
  // by asking for bytes=1500000- onwards.
  const JobRun done = run(setup(site, "plain", "cut1500000"), *source);
  EXPECT_EQ(done.outcome.kind, PackOutcomeKind::got) << done.outcome.text;
  EXPECT_NE(site.requests().find(".zip bytes=1500000- "), std::string::npos) << site.requests();
  EXPECT_TRUE(leftOvers().empty());
}

TEST_F(PackDownload, AStoppedJobKeepsItsPartAndTheNextOneResumes) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  const auto source = sourceFor(site);
  // The stop is asked for once at least 2000000 bytes have been reported during the download.
  const JobRun stopped = run(setup(site), *source, [](const PackProgress& progress) {
    return progress.stage == PackStage::downloading && progress.done >= 2000000;
  });
  EXPECT_EQ(stopped.outcome.kind, PackOutcomeKind::stopped);
  // The resume record holds 64 lowercase hex digits, the same form PackJob_test writes with
  // hexDigest.
  EXPECT_TRUE(std::regex_match(readFile(bakes() + "/" + std::string(packResumeName)), std::regex("[0-9a-f]{64}")));
  // The part may hold more than 2000000 bytes, because bytes can arrive before the job sees the
  // flag. The resumed run must ask from exactly this size.
  const auto kept = fs::file_size(bakes() + "/" + std::string(packPartName));
  EXPECT_GE(kept, 2000000u);

  // The same fixture folders are used, so the second run finds the first one's part and resume
  // record.
  const JobRun resumed = run(setup(site), *source);
  EXPECT_EQ(resumed.outcome.kind, PackOutcomeKind::got) << resumed.outcome.text;
  EXPECT_NE(site.requests().find(".zip bytes=" + std::to_string(kept) + "- "), std::string::npos) << site.requests();
}

// One way the job fails, and what it must say.
struct Refusal {
  // Used both as the test's name and as its printed parameter.
  const char* name;
  // Passed to the PackSite constructor. The two values used here are "ip" and, for the certificate
  // meant for another name, "localhost".
  const char* leaf;
  // When false, the source is built without the site's CA file.
  bool trustsSite;
  const char* listKnobs;
  const char* zipKnobs;
  // When true, the list URL is pointed at a port from testing::closedPort.
  bool closedPort;
  std::int64_t roomShort;  // when not negative, the free space is this much below what the job needs
  PackOutcomeKind kind;
  const char* text;
};

// Lets gtest print a failing parameter by its name instead of by its raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class PackRefusals : public PackDownload, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PackRefusals, EndWithTheirOutcome) {
  const Refusal& refusal = GetParam();
  PackSite site(refusal.leaf);
  ASSERT_TRUE(site.ready());
  PackJobSetup job = setup(site, refusal.listKnobs, refusal.zipKnobs);
  if (refusal.closedPort) job.listUrl = "https://127.0.0.1:" + std::to_string(testing::closedPort()) + "/list.txt";
  const auto list = parsePackList(readFile(site.packFile("Sonorelume-Linux-Wide-Pack.txt")));
  // A negative roomShort leaves freeSpace unset. With 1 it reports one byte less than the job
  // needs.
  if (refusal.roomShort >= 0) {
    job.freeSpace = [&](const std::string&) {
      return list->unpacked + list->bytes + (512ull << 20) - static_cast<std::uint64_t>(refusal.roomShort);
    };
  }
  // The untrusting source gets only the agent and empty timeouts, with no CA file.
  const auto source = refusal.trustsSite ? sourceFor(site) : makeWinHttpSource(packAgent, {});
  const JobRun done = run(job, *source);
  EXPECT_EQ(done.outcome.kind, refusal.kind) << done.outcome.text;
  // rfind(text, 0) == 0 tests for a prefix. For the empty text of the redirect success case it
  // always holds, so that case checks only the kind and the path.
  EXPECT_EQ(done.outcome.text.rfind(refusal.text, 0), 0u) << done.outcome.text;
  if (refusal.kind == PackOutcomeKind::damaged) {
    EXPECT_TRUE(leftOvers().empty());
  }
  // needBytes must be the full need, not the shortfall, and keepBytes the unpacked size alone.
  if (refusal.kind == PackOutcomeKind::noRoom) {
    EXPECT_EQ(done.outcome.needBytes, list->unpacked + list->bytes + (512ull << 20));
    EXPECT_EQ(done.outcome.keepBytes, list->unpacked);
  }
  if (refusal.kind == PackOutcomeKind::got) {
    EXPECT_EQ(done.outcome.path, program());
  }
}

// Ten redirects are followed on both the list and the archive, while an eleventh ends as circled
// on either. A redirect to plain HTTP is reported as the 302 itself. A site that ignores ranges
// after a cut ends cut off.
INSTANTIATE_TEST_SUITE_P(
    Site, PackRefusals,
    ::testing::Values(
        Refusal{"NoTrustedAuthority", "ip", false, "plain", "plain", false, -1, PackOutcomeKind::offline,
                "the list was not reached"},
        Refusal{"CertificateForAnotherName", "localhost", true, "plain", "plain", false, -1, PackOutcomeKind::offline,
                "the list was not reached"},
        Refusal{"ListMissing", "ip", true, "list404", "plain", false, -1, PackOutcomeKind::notFound,
                "no list: the site answered 404"},
        Refusal{"PortClosed", "ip", true, "plain", "plain", true, -1, PackOutcomeKind::offline,
                "the list was not reached"},
        Refusal{"ServerFaultThreeTimes", "ip", true, "plain", "zip500", false, -1, PackOutcomeKind::cutOff,
                "the download was cut off"},
        Refusal{"WrongDigest", "ip", true, "wrongsha", "plain", false, -1, PackOutcomeKind::damaged,
                "its SHA-256 is not the list's"},
        Refusal{"OneByteTooLittleRoom", "ip", true, "plain", "plain", false, 1, PackOutcomeKind::noRoom, "not room: "},
        Refusal{"TenRedirectsAreFollowed", "ip", true, "hops10", "hops10", false, -1, PackOutcomeKind::got, ""},
        Refusal{"AnEleventhRedirectIsNot", "ip", true, "hops11", "plain", false, -1, PackOutcomeKind::circled,
                "the site sent the download round in circles"},
        Refusal{"AnArchiveRedirectedWithoutEnd", "ip", true, "plain", "hops11", false, -1, PackOutcomeKind::circled,
                "the site sent the download round in circles"},
        Refusal{"RedirectToPlainHttp", "ip", true, "tohttp", "plain", false, -1, PackOutcomeKind::notFound,
                "no list: the site answered 302"},
        Refusal{"ServerThatIgnoresRanges", "ip", true, "plain", "cut1500000,norange", false, -1,
                PackOutcomeKind::cutOff, "the download was cut off"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Waits of 1000 against a body that stops coming make the attempts fail, rather than hang, and the
// job ends cut off.
TEST_F(PackDownload, AStalledBodyIsCutOffAfterTheQuietTime) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  const auto source = sourceFor(site, 1000);
  const JobRun done = run(setup(site, "plain", "stall"), *source);
  EXPECT_EQ(done.outcome.kind, PackOutcomeKind::cutOff) << done.outcome.text;
}

// The deadline is given in seconds. A download of a few seconds' deadline whose site sends the archive in three
// pieces a fifth of a second apart comes in whole; a site that sends a little of the archive and then stalls,
// every time it is asked, is given up at the deadline with attempts to spare, and not before the deadline passed.
TEST_F(PackDownload, TheDeadlineInSecondsLetsASlowSiteFinishAndEndsAStalledOne) {
  PackSite site;
  ASSERT_TRUE(site.ready());
  // The short receive wait is shared by both runs, so the paced pieces must each arrive within it.
  const auto source = sourceFor(site, 1000);
  PackJobSetup slow = setup(site, "plain", "paced200");
  // Three pieces 200 apart end well inside 3 seconds, so the deadline does not touch this run.
  slow.deadline = 3;
  const JobRun done = run(slow, *source);
  EXPECT_EQ(done.outcome.kind, PackOutcomeKind::got) << done.outcome.text;

  PackJobSetup patient = setup(site, "plain", "dribble20000");
  // With 1000 attempts, only the 2.5-second deadline can end this run.
  patient.attempts = 1000;
  patient.deadline = 2.5;
  const auto started = std::chrono::steady_clock::now();
  const JobRun late = run(patient, *source);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(late.outcome.kind, PackOutcomeKind::cutOff) << late.outcome.text;
  EXPECT_EQ(late.outcome.text, "the download did not end in its time");
  EXPECT_GE(took.count(), patient.deadline) << "the job was given up before its deadline";
  // Fewer than ten requests for the dribbling archive shows the run ended at the deadline and did
  // not use up its attempts.
  EXPECT_LT(countMatches(site.requests(), "dribble20000/Sonorelume-Linux-Wide-Pack.zip"), 10)
      << "the deadline ended the attempts";
}

}  // namespace
}  // namespace lum::win
