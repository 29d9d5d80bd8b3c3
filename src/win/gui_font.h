// A GUI font that draws Chinese text, at a given pixel height: the system's
// message font when it has Chinese glyphs, else the first installed of a few
// common Chinese UI faces, else what the font mapper picks for the GB2312
// character set.
#pragma once

#include "win/unique_handle.h"

// Empty only when the system can create no font at all.
UniqueFont CreateGuiFont(int pixel_height);
