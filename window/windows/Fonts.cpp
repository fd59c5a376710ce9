#include "Fonts.h"

#include <algorithm>
#include <bitset>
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

// For each of `characters`, whether the font selected into `dc` has a glyph
// for it; nothing when the font does not say.
std::optional<std::vector<bool>> Glyphs(HDC dc, std::wstring_view characters) {
  TEXTMETRICW metrics{};
  if (!::GetTextMetricsW(dc, &metrics)) return std::nullopt;
  std::vector<bool> has(characters.size());
  if ((metrics.tmPitchAndFamily & TMPF_VECTOR) != 0) {
    // An outline face: its character map says.
    std::vector<WORD> glyphs(characters.size());
    if (::GetGlyphIndicesW(dc, characters.data(), static_cast<int>(characters.size()),
                           glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
      return std::nullopt;
    }
    std::transform(glyphs.begin(), glyphs.end(), has.begin(),
                   [](WORD glyph) { return glyph != 0xFFFF; });
    return has;
  }
  // A bitmap face (MS Sans Serif) draws the characters of its character
  // set's code page.
  CHARSETINFO charset{};
  const auto set = static_cast<UINT_PTR>(::GetTextCharset(dc));
  const bool codePage =
      ::TranslateCharsetInfo(reinterpret_cast<DWORD*>(set), &charset, TCI_SRCCHARSET) != FALSE;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    BOOL missing = characters[i] >= 0x80;
    if (codePage) {
      missing = FALSE;
      ::WideCharToMultiByte(charset.ciACP, WC_NO_BEST_FIT_CHARS, &characters[i], 1, nullptr, 0,
                            nullptr, &missing);
    }
    has[i] = missing == FALSE;
  }
  return has;
}

// What a font said of its characters, 256 to a page: which it was asked
// about, and which of those it has.
struct TCharacterPage {
  std::bitset<256> Asked;
  std::bitset<256> Has;
};

// Whether `face` at `pixels` has a glyph for every character of `text` (line
// breaks and tabs are no glyphs). The font is asked once about each
// character, and the answer kept: a tick's text, or a typed one, is mostly
// characters asked about before.
bool HasCharacters(const std::wstring& face, int pixels, std::wstring_view text) {
  // By the characters' high byte: a text draws on few pages, and all of them
  // fit in a few kilobytes.
  static std::map<std::pair<std::wstring, int>, std::map<unsigned, TCharacterPage>> known;
  std::map<unsigned, TCharacterPage>& pages = known[{face, pixels}];
  const auto page = [&](wchar_t c) -> TCharacterPage& { return pages[c >> 8U]; };
  const auto bit = [](wchar_t c) { return static_cast<std::size_t>(c & 0xFFU); };
  std::wstring unknown;
  std::copy_if(text.begin(), text.end(), std::back_inserter(unknown),
               [&](wchar_t c) { return c >= L' ' && !page(c).Asked[bit(c)]; });
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  if (!unknown.empty()) {
    // Asked of the font the text would be drawn in, so that no font is made
    // for the asking alone: each font of a Chinese face costs the system its
    // own copy of the face's tables.
    const TScreenDc screen;
    const HGDIOBJ previous = ::SelectObject(screen.Dc, FontOf(face, pixels));
    const std::optional<std::vector<bool>> found = Glyphs(screen.Dc, unknown);
    ::SelectObject(screen.Dc, previous);
    if (!found) return false;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
      page(unknown[i]).Asked.set(bit(unknown[i]));
      page(unknown[i]).Has.set(bit(unknown[i]), (*found)[i]);
    }
  }
  return std::all_of(text.begin(), text.end(),
                     [&](wchar_t c) { return c < L' ' || page(c).Has[bit(c)]; });
}

}  // namespace

int FontPixels(int points, UINT dpi) { return ::MulDiv(points, static_cast<int>(dpi), 72); }

std::wstring FaceFor(std::wstring_view family, std::wstring_view text, int pixels) {
  const std::vector<std::wstring>& faces = StandIns(family);
  const std::wstring* firstInstalled = nullptr;
  for (const std::wstring& face : faces) {
    if (!Installed(face)) continue;
    if (firstInstalled == nullptr) firstInstalled = &face;
    if (HasCharacters(face, pixels, text)) return face;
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
