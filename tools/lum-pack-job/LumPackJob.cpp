// lum-pack-job: runs one picture pack job from a list address into a folder, printing its progress and its
// outcome; the exit status is the outcome's kind.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "pack/PackJob.h"
#include "win/Inflate.h"

namespace {

constexpr char usageText[] =
    "usage: lum-pack-job --list URL --zip URL --program FOLDER [--packs FOLDER] [--ca FILE] [--attempts N]\n"
    "                    [--pause SECONDS]\n"
    "  downloads, checks, unpacks and installs the picture pack into FOLDER/Bakes (or the packs folder when\n"
    "  FOLDER cannot be written); --ca trusts only that certificate authority; both URLs are https://\n";

// Takes the words after the program name as "--name value" pairs: an odd word out or a name
// without "--" fails, and a repeated name keeps its last value. Unknown names are rejected only
// after all pairs are read, and list, zip and program are required.
bool parse(int argc, char** argv, std::map<std::string, std::string>& options) {
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name.rfind("--", 0) != 0 || i + 1 >= argc) return false;
    options[name.substr(2)] = argv[i + 1];
  }
  for (const auto& [name, value] : options) {
    if (name != "list" && name != "zip" && name != "program" && name != "packs" && name != "ca" &&
        name != "attempts" && name != "pause") {
      return false;
    }
  }
  return options.count("list") != 0 && options.count("zip") != 0 && options.count("program") != 0;
}

// The list and the archive come only over a secure connection: what came over a plain one could be anyone's.
bool secure(const std::string& address) { return address.rfind("https://", 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usageText, stdout);
    return 0;
  }
  std::map<std::string, std::string> options;
  if (!parse(argc, argv, options)) {
    std::fputs(usageText, stderr);
    // 64 is the value sysexits.h names EX_USAGE; the https refusal below returns the same.
    return 64;
  }
  if (!secure(options["list"]) || !secure(options["zip"])) {
    std::fputs("lum-pack-job: the list and the archive are fetched only from https:// addresses\n", stderr);
    return 64;
  }
  lum::win::PackJobSetup setup;
  setup.listUrl = options["list"];
  setup.zipUrl = options["zip"];
  setup.programRoot = options["program"];
  // operator[] yields an empty string for an option not given, so packsRoot and the certificate
  // path below are empty then.
  setup.packsRoot = options["packs"];
  setup.inflate = lum::inflateRawPieces;
  // std::atoi and std::atof read a leading number only; text without one gives 0.
  if (options.count("attempts")) setup.attempts = std::atoi(options["attempts"].c_str());
  if (options.count("pause")) setup.retryPause = std::atof(options["pause"].c_str());
  const auto source = lum::win::makeWinHttpSource(lum::win::packAgent, {}, options["ca"]);
  // Nothing here sets it, so the job runs until it ends on its own.
  std::atomic<bool> stop{false};
  std::string lastLabel;
  const lum::win::PackOutcome outcome = lum::win::runPackJob(
      setup, *source,
      [&](const lum::win::PackProgress& progress) {
        const std::string label = lum::win::progressLabel(progress.stage, progress.done, progress.total);
        // A label is printed only when it differs from the last one seen; an empty label is not
        // printed but is still recorded, so the labels a, a, empty, a print a twice.
        if (!label.empty() && label != lastLabel) std::printf("%s\n", label.c_str());
        lastLabel = label;
      },
      stop);
  std::printf("outcome: kind %d, %s%s%s\n", static_cast<int>(outcome.kind),
              outcome.kind == lum::win::PackOutcomeKind::got ? "in " : "",
              outcome.kind == lum::win::PackOutcomeKind::got ? outcome.path.c_str() : "", outcome.text.c_str());
  const lum::win::PackMessage message =
      lum::win::outcomeMessage(outcome.kind, outcome.percent, outcome.needBytes, outcome.keepBytes);
  if (!message.heading.empty()) std::printf("%s\n\n%s\n", message.heading.c_str(), message.body.c_str());
  // The exit status is the outcome kind's numeric value.
  return static_cast<int>(outcome.kind);
}
