#pragma once
// The marker file "backdrop.txt" in the program's data folder: present exactly while a running copy's picture
// is the desktop's background, so that a later run can repaint a desktop that a dead copy left covered.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/DesktopWindows.h"

namespace lum::win {

std::string backdropMarkerPath(std::string_view folder);
// "backdrop ", the process id in decimal and a line feed.
std::string backdropMarkerText(std::uint32_t processId);

// The process id a marker names, from at most its first 64 characters: "backdrop " followed by a decimal
// number from 1 to 4294967295 that ends the text or is followed by a carriage return or a line feed. Nothing
// when the text is damaged.
std::optional<std::uint32_t> backdropMarkerOwner(std::string_view text);

// Whether a program file is this program's.
bool isOurImage(std::string_view imagePath);
// Whether process `processId` still runs and runs this program.
bool isOurProcess(std::uint32_t processId);

// Writes the marker (replaced whole) when `covering`, deletes it otherwise; nothing for an empty folder, and
// nothing while the marker names another running copy. Failures are ignored: a marker not written only loses
// the repair after a later crash.
void markBackdrop(std::string_view folder, bool covering);

// At start: when a marker was left by a copy that no longer runs, repaints the desktop and deletes the marker,
// and answers true. False for an empty folder, no marker, or a marker of a copy still running.
bool recoverBackdrop(std::string_view folder, os::DesktopWindows& desktop);

}  // namespace lum::win
