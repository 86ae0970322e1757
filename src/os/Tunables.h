#pragma once
// Environment tunables: LUM_ variables read once by their owner. A value is used when the whole text is a
// number inside the range; any other non-empty value is reported on standard error and the default is used.
// An empty variable counts as unset.
#include <cstdint>
#include <optional>
#include <string>

namespace lum {

// The variable's text, or nothing when it is unset or empty.
std::optional<std::string> tunableText(const char* name);

// A number between low and high; otherwise "%s: %s='%s' is not a number between %g and %g, so %g is used."
// with the caller's tag, and the default.
double tunableNumber(const char* tag, const char* name, double low, double high, double fallback);

// A whole number between low and high; otherwise "%s: %s='%s' is not a whole number between %lu and %lu, so it
// is ignored." and nothing, so that the caller falls back to its derived value.
std::optional<unsigned long> tunableWhole(const char* tag, const char* name, unsigned long low, unsigned long high);

// The decimal number a variable's whole text spells (blanks after it allowed); nothing for any other text, so
// that its owner can refuse it with its own message rather than read it as 0.
std::optional<double> decimalIn(const std::string& text);
// Whether a switch variable is set to anything non-empty.
bool tunableSet(const char* name);

// LUM_FIXED_SEEDS=1: every random choice repeatable.
bool fixedSeeds();

}  // namespace lum
