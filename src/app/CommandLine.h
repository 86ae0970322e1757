#pragma once
// The program's command line: it takes one option, --help (or -h), which prints the usage (the option and the
// environment variables the program reads) and ends; any other argument is refused with one line.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace lum::win {

// The usage that --help prints.
std::string usageText();

// What the arguments after the program's name ask: nothing (the program runs), the usage, or an argument the
// program does not know (the first such, its control bytes shown as "?").
struct CommandLineAsk {
  bool usage = false;
  std::optional<std::string> unknown;
};
CommandLineAsk readCommandLine(std::span<const char* const> arguments);

// Answers the command line before anything else runs: the usage on `out` (exit code 0), an unknown argument's
// one line on `errors` (exit code 2), or nothing when the program is to run.
std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::FILE* out, std::FILE* errors);

}  // namespace lum::win
