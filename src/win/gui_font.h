// A GUI font that draws Chinese text, at a given pixel height: the system's
// message font when it has Chinese glyphs, else the first installed of a few
// common Chinese UI faces, else what the font mapper picks for the GB2312
// character set. Owns the font.
#pragma once

#include <windows.h>

class GuiFont {
 public:
  explicit GuiFont(int pixel_height);
  ~GuiFont();
  GuiFont(const GuiFont&) = delete;
  GuiFont& operator=(const GuiFont&) = delete;

  HFONT get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};
