/*
 * Builds the font in steps from one LOGFONTW, which is altered for each attempt; only the message
 * font is tested for glyphs, while a listed face is accepted once it is installed and created.
 */
#include "win/gui_font.h"

#include <cwchar>

namespace {

// Faces tried in order when the message font lacks Chinese glyphs.
const wchar_t* const kChineseFaces[] = {
    L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun", L"NSimSun",
    L"WenQuanYi Micro Hei", L"Noto Sans CJK SC", L"Droid Sans Fallback",
};

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero ends the enumeration: one match is enough.
  return 0;
}

bool FaceInstalled(HDC dc, const wchar_t* face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

bool DrawsChinese(HDC dc, HFONT font) {
  const HGDIOBJ old = SelectObject(dc, font);
  WORD glyphs[2] = {};
  const DWORD n = GetGlyphIndicesW(dc, L"秒设", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  // Deselected here because a font still selected into a DC cannot be deleted.
  SelectObject(dc, old);
  // A missing glyph is marked 0xFFFF, so lacking either character rejects the font.
  return n == 2 && glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

}  // namespace

UniqueFont CreateGuiFont(int pixel_height) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW wanted{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) wanted = metrics.lfMessageFont;
  // A negative height asks for character height, not cell height: 16 becomes -16.
  wanted.lfHeight = -pixel_height;
  wanted.lfWidth = 0;
  wanted.lfQuality = CLEARTYPE_QUALITY;

  const UniqueScreenDc dc(GetDC(nullptr));
  UniqueFont font(CreateFontIndirectW(&wanted));
  if (font && DrawsChinese(dc.Get(), font.Get())) return font;
  font.Reset();
  for (const wchar_t* face : kChineseFaces) {
    if (!FaceInstalled(dc.Get(), face)) continue;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    // Replaces the message font's character set, which could steer the mapper away from the named
    // face.
    wanted.lfCharSet = DEFAULT_CHARSET;
    font.Reset(CreateFontIndirectW(&wanted));
    if (font) return font;
  }
  wanted.lfFaceName[0] = L'\0';
  wanted.lfCharSet = GB2312_CHARSET;
  font.Reset(CreateFontIndirectW(&wanted));
  return font;
}
