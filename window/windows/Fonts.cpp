#include "Fonts.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The form's faces are Windows faces, which a Windows without Traditional
// Chinese fonts, and Wine, may lack. "新細明體" (PMingLiU) is a Ming face for
// the titles: Microsoft JhengHei stands in on Windows, and Noto Serif CJK TC
// or AR PL UMing where Wine finds the system's fonts. "MS Sans Serif" draws
// the Latin text; the Chinese texts of the buttons, the hemisphere and the
// fix state come from a Chinese face, the Noto faces being hinted and dark
// at 11 pixels where the unhinted UMing washes out. DejaVu Sans stands in for
// the Latin text where Wine has no MS Sans Serif.
const std::vector<std::wstring>& StandIns(std::wstring_view family) {
  static const std::map<std::wstring, std::vector<std::wstring>, std::less<>> standIns{
      {L"\u65B0\u7D30\u660E\u9AD4",
       {L"\u65B0\u7D30\u660E\u9AD4", L"PMingLiU", L"Microsoft JhengHei", L"Noto Serif CJK TC",
        L"AR PL UMing TW"}},
      {L"MS Sans Serif",
       {L"MS Sans Serif", L"Microsoft Sans Serif", L"DejaVu Sans", L"Microsoft JhengHei",
        L"PMingLiU", L"Noto Sans CJK TC", L"AR PL UMing TW"}},
  };
  static std::map<std::wstring, std::vector<std::wstring>, std::less<>> others;
  if (const auto found = standIns.find(family); found != standIns.end()) return found->second;
  auto found = others.find(family);
  if (found == others.end()) {
    found = others.emplace(std::wstring(family), std::vector{std::wstring(family)}).first;
  }
  return found->second;
}

// A memory DC on the screen, for asking fonts about their characters.
struct TScreenDc {
  HDC Dc = ::CreateCompatibleDC(nullptr);
  ~TScreenDc() { ::DeleteDC(Dc); }
  TScreenDc() = default;
  TScreenDc(const TScreenDc&) = delete;
  TScreenDc& operator=(const TScreenDc&) = delete;
};

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Whether a family of this name is installed; a font made for a missing one
// would quietly be some other face.
bool Installed(const std::wstring& face) {
  static std::map<std::wstring, bool> known;
  if (const auto found = known.find(face); found != known.end()) return found->second;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  const TScreenDc screen;
  ::EnumFontFamiliesExW(screen.Dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
  known.emplace(face, found);
  return found;
}

// Whether the font selected into `dc` has a glyph for every character of
// `text` (line breaks and tabs are no glyphs).
bool HasCharacters(HDC dc, std::wstring_view text) {
  std::wstring drawn;
  std::copy_if(text.begin(), text.end(), std::back_inserter(drawn),
               [](wchar_t c) { return c >= L' '; });
  if (drawn.empty()) return true;
  TEXTMETRICW metrics{};
  if (!::GetTextMetricsW(dc, &metrics)) return false;
  if ((metrics.tmPitchAndFamily & TMPF_VECTOR) != 0) {
    // An outline face: its character map says.
    std::vector<WORD> glyphs(drawn.size());
    const DWORD mapped = ::GetGlyphIndicesW(dc, drawn.c_str(), static_cast<int>(drawn.size()),
                                            glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    return mapped != GDI_ERROR &&
           std::none_of(glyphs.begin(), glyphs.end(), [](WORD glyph) { return glyph == 0xFFFF; });
  }
  // A bitmap face (MS Sans Serif) draws the characters of its character
  // set's code page.
  CHARSETINFO charset{};
  const auto set = static_cast<UINT_PTR>(::GetTextCharset(dc));
  if (!::TranslateCharsetInfo(reinterpret_cast<DWORD*>(set), &charset, TCI_SRCCHARSET)) {
    return std::all_of(drawn.begin(), drawn.end(), [](wchar_t c) { return c < 0x80; });
  }
  BOOL missing = FALSE;
  ::WideCharToMultiByte(charset.ciACP, WC_NO_BEST_FIT_CHARS, drawn.data(),
                        static_cast<int>(drawn.size()), nullptr, 0, nullptr, &missing);
  return missing == FALSE;
}

}  // namespace

int FontPixels(int points, UINT dpi) { return ::MulDiv(points, static_cast<int>(dpi), 72); }

std::wstring FaceFor(std::wstring_view family, std::wstring_view text, int pixels) {
  const std::vector<std::wstring>& faces = StandIns(family);
  const std::wstring* firstInstalled = nullptr;
  const TScreenDc screen;
  for (const std::wstring& face : faces) {
    if (!Installed(face)) continue;
    if (firstInstalled == nullptr) firstInstalled = &face;
    // Asked of the font the text would be drawn in, so that no font is made
    // for the asking alone: each font of a Chinese face costs the system
    // its own copy of the face's tables.
    const HGDIOBJ previous = ::SelectObject(screen.Dc, FontOf(face, pixels));
    const bool has = HasCharacters(screen.Dc, text);
    ::SelectObject(screen.Dc, previous);
    if (has) return face;
  }
  return firstInstalled != nullptr ? *firstInstalled : std::wstring(family);
}

HFONT FontOf(const std::wstring& face, int pixels) {
  // The fonts go with the program; the windows using them go first.
  struct TFonts {
    std::map<std::pair<std::wstring, int>, HFONT> Made;
    ~TFonts() {
      for (const auto& [key, font] : Made) ::DeleteObject(font);
    }
  };
  static TFonts fonts;
  const auto key = std::make_pair(face, pixels);
  if (const auto found = fonts.Made.find(key); found != fonts.Made.end()) return found->second;
  LOGFONTW font{};
  font.lfHeight = -pixels;  // negative: the character height, not the cell's
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  HFONT made = ::CreateFontIndirectW(&font);
  if (made == nullptr) made = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts.Made.emplace(key, made);
  return made;
}

std::optional<TCaptionInk> CaptionInk(HDC dc, std::wstring_view text) {
  TEXTMETRICW metrics{};
  if (!::GetTextMetricsW(dc, &metrics)) return std::nullopt;
  static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  int inkTop = metrics.tmHeight;
  int inkBottom = 0;
  for (const wchar_t c : text) {
    if (c <= L' ') continue;  // a blank's box is no ink
    GLYPHMETRICS glyph{};
    if (::GetGlyphOutlineW(dc, c, GGO_METRICS, &glyph, 0, nullptr, &kIdentity) == GDI_ERROR) {
      return std::nullopt;  // a bitmap face
    }
    if (glyph.gmBlackBoxY == 0) continue;
    const int top = metrics.tmAscent - glyph.gmptGlyphOrigin.y;
    inkTop = std::min(inkTop, top);
    inkBottom = std::max(inkBottom, top + static_cast<int>(glyph.gmBlackBoxY));
  }
  return TCaptionInk{static_cast<double>(inkTop), static_cast<double>(inkBottom),
                     static_cast<double>(metrics.tmHeight)};
}
