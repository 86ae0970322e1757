#pragma once
// A picture the program holds (premultiplied BGRA) as the toolkit's picture type, for window and tray icons.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "os/PictureFile.h"

namespace lum::os {

// A new pixbuf with straight alpha (the caller unrefs it); null for an empty picture.
GdkPixbuf* pixbufOf(const PremultipliedPicture& picture);

}  // namespace lum::os
