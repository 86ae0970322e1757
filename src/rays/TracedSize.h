#pragma once
// The size a traced place bakes its picture for, and where it writes its baked-lighting plate. Screens of the
// two common shapes bake at one large size each, so that every 16:9 screen (and every 16:10 one) shares the
// pictures kept and shipped for it; a place that asks for it bakes 32:9 screens at one size too; any other shape
// bakes at its own size.
#include <string>

#include "render/Geometry.h"
#include "rays/FilmSize.h"

namespace lum {

PixelSize tracedPictureSize(PixelSize picture, bool superWide);

// The size traced so far while the picture is no wider, no taller and of the same shape within 1 %, so that a
// window made a little smaller goes on with the picture it has; else the picture's own size. An empty size
// traced so far (or an empty picture) gives the picture.
PixelSize keptTracedSize(PixelSize picture, PixelSize traced);

// LUM_RAYS_PLATE/set/place/WxH for the traced size; empty (no plate is written) when the variable is unset or
// empty. A slash is added even after a value that ends in one.
std::string plateFolder(const std::string& set, const std::string& place, RaysSize traced);

}  // namespace lum
