#pragma once
// What the person is told when a choice of pictures or videos leaves nothing to show: a caption and a text for
// an information box. Each choice that fails changes nothing, and its notice says so and what to do.
#include <cstdint>
#include <string>

namespace lum::win {

struct ChoiceNotice {
  std::string caption;
  std::string text;
};

// Why a choice showed nothing.
enum class EmptyChoice : std::uint8_t {
  none = 0,
  nothingToShow = 1,  // no picture (or video) among what was chosen
  noneOpened = 2,     // some were found, none opened
  notFound = 3,       // every chosen path was missing
};

// How the choice came: picked afresh in a picker, or what was set aside brought back with Resume. A notice names
// only menu items there are: Resume is in the menu only while something is set aside.
enum class ChoiceWay : std::uint8_t { picked, resumed };

// Kinds 1 and 2 add a note on HEIC files when `heicCount` is not zero; other kinds give an empty notice.
ChoiceNotice picturesNotice(EmptyChoice kind, std::uint64_t heicCount, ChoiceWay way);
ChoiceNotice videosNotice(EmptyChoice kind, ChoiceWay way);

// The kind for a choice that showed nothing: none opened when files were found, else not found when every
// scanned entry was missing, else nothing to show.
EmptyChoice emptyChoiceKind(std::size_t found, std::uint64_t missing, std::size_t scanned);

}  // namespace lum::win
