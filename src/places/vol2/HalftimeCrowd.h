#pragma once
// The Sports crowd and its cards as instances the GPU expands: one person for every free seat of every quarter,
// and the two card layouts, a block on the far long stand for the silence message and the picture once on each
// of the four stands, sized to the picture's shape.
#include <vector>

#include "places/vol2/HalftimeUniforms.h"

namespace lum {

struct PersonInstance {
  float x = 0, y = 0, z = 0;  // y is the seat's tread
  float size = 0;
  float facingX = 0, facingZ = 0;  // the stand's outward direction
  float random0 = 0, random1 = 0;
};
static_assert(sizeof(PersonInstance) == 32);

struct CardInstance {
  float x = 0, y = 0, z = 0;  // the card's centre, held 1.3 m over the seat's tread
  float widthShare = 0;       // 1 / columns
  float facingX = 0, facingZ = 0;
  float u = 0, v = 0;  // the card's corner in the picture, v from the top
  float stagger = 0;   // 0.015 on even columns
  float random = 0;
  float heightShare = 0;  // 1 / rows
  float zero = 0;
};
static_assert(sizeof(CardInstance) == 48);

// Every person of the four quarters, seat by seat, quarter by quarter within each seat.
std::vector<PersonInstance> crowdInstances();

// The people of `crowd` any part of whom the skycam of `view` can see, copied into `seen` (cleared first, its room
// kept): each is taken as a ball round the middle of the person that holds the raised arms, the wave's lift and
// the sway, so that no one at the picture's edge is lost.
void peopleInView(const std::vector<PersonInstance>& crowd, const HalftimeUniforms& view,
                  std::vector<PersonInstance>& seen);

// The far long stand's block: `asked` columns (fewer when the row is shorter, at least 1) by the lower tier's
// 32 rows, centred on the halfway line; `columns` receives the columns made.
std::vector<CardInstance> cardBlock(int asked, int& columns);

// The picture once on each stand for a picture `aspect` wide to 1 high; `columns` receives the long side's.
std::vector<CardInstance> standCards(float aspect, int& columns);

}  // namespace lum
