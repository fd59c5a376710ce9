#include "Win32Form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "Dpi.h"
#include "Fonts.h"
#include "FormControls.h"
#include "MemoKeys.h"
#include "Unit2Form.h"
#include "WideText.h"

namespace {

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SystemErrorText(::GetLastError()));
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  // The dialog manager's own window procedure does the form's keyboard: Tab
  // and the arrow keys move the focus, a button that has it is the default
  // for Enter, and the focus comes back to where it was after a box.
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instance;
  // The window's own icons, at its dpi, come with it (TWindowIcons).
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kForm2Window.ClassName;
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowSystemError("The window's class could not be registered");
  }
}

}  // namespace

TWin32Form::TWin32Form(HINSTANCE instance) : instance_(instance) {
  RegisterFormClass(instance, WindowProcedure);
  // Made hidden at its stored place; shown by Show. The form draws its
  // background only where no control lies.
  if (::CreateWindowExW(0, kForm2Window.ClassName, kForm2Window.Caption,
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kForm2Window.Left, kForm2Window.Top,
                        kForm2Window.Width, kForm2Window.Height, nullptr, nullptr, instance,
                        this) == nullptr) {
    ThrowSystemError("The window could not be made");
  }
  try {
    dpi_ = DpiOf(Handle);
    if (dpi_ != kFormDpi) {
      ::SetWindowPos(Handle, nullptr, 0, 0, Scaled(kForm2Window.Width, dpi_),
                     Scaled(kForm2Window.Height, dpi_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    icons_.Give(Handle, instance_, dpi_);
    MakeControls(instance);
    Place();
  } catch (...) {
    // Messages to a window that was never made go to the system alone.
    ::SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    ::DestroyWindow(Handle);
    throw;
  }
}

TWin32Form::~TWin32Form() {
  if (Handle != nullptr) {
    made_ = false;
    ::DestroyWindow(Handle);
  }
}

void TWin32Form::MakeControls(HINSTANCE instance) {
  for (const TFormControl* control : CreationOrder()) {
    const TWindowKind kind = KindOf(*control);
    // Each is placed at the screen's dpi by Place.
    const HWND window = ::CreateWindowExW(
        kind.ExStyle, kind.ClassName, control->Caption, kind.Style, 0, 0, 0, 0, Handle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control->Id)), instance, nullptr);
    if (window == nullptr) ThrowSystemError("A control of the window could not be made");
    ShowMemoBars(*control, window);
    if (control->Class == TControlClass::Memo) GiveMemoTheFormsKeys(window);
    Member(control->Name) = window;
    placed_.push_back({control, window});
  }
}

HWND& TWin32Form::Member(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, HWND TWin32Form::*> kControls[]{
      {L"Label1", &TWin32Form::Label1},   {L"Label2", &TWin32Form::Label2},
      {L"Label3", &TWin32Form::Label3},   {L"Label4", &TWin32Form::Label4},
      {L"Label5", &TWin32Form::Label5},   {L"Label6", &TWin32Form::Label6},
      {L"Label7", &TWin32Form::Label7},   {L"Label8", &TWin32Form::Label8},
      {L"Label9", &TWin32Form::Label9},   {L"Label10", &TWin32Form::Label10},
      {L"Label11", &TWin32Form::Label11}, {L"Edit1", &TWin32Form::Edit1},
      {L"Edit2", &TWin32Form::Edit2},     {L"Button1", &TWin32Form::Button1},
      {L"Button2", &TWin32Form::Button2}, {L"Button3", &TWin32Form::Button3},
      {L"Memo1", &TWin32Form::Memo1},
  };
  for (const auto& [controlName, member] : kControls) {
    if (controlName == name) return this->*member;
  }
  throw std::logic_error("The form has a control the window does not know: " +
                         Utf8Text(std::wstring(name)));
}

HWND TWin32Form::ControlNamed(std::wstring_view name) { return Member(name); }

const TWin32Form::TPlaced* TWin32Form::PlacedOf(HWND window) const {
  for (const TPlaced& control : placed_) {
    if (control.Window == window) return &control;
  }
  return nullptr;
}

// Places and sizes the controls and gives them their fonts, at the screen's
// dpi.
void TWin32Form::Place() {
  for (const TPlaced& control : placed_) {
    const TFormControl& form = *control.Form;
    ::MoveWindow(control.Window, Scaled(form.Left, dpi_), Scaled(form.Top, dpi_),
                 Scaled(form.Width, dpi_), Scaled(form.Height, dpi_), FALSE);
    ApplyFont(control);
  }
  ::InvalidateRect(Handle, nullptr, TRUE);
}

// Gives a control the font of its form's family, in the face that draws the
// text it shows, at the screen's dpi; then a label its place for that face:
// an autoSize label fits its text, a fixed one centres a line that is better
// off centred.
void TWin32Form::ApplyFont(const TPlaced& control) {
  const TFormFont& formFont = FontOfControl(*control.Form);
  const std::wstring text = WindowText(control.Window);
  const int pixels = FontPixels(formFont.PointSize, dpi_);
  const HFONT font = FontOf(FaceFor(formFont.Family, text, pixels), pixels);
  if (reinterpret_cast<HFONT>(::SendMessageW(control.Window, WM_GETFONT, 0, 0)) != font) {
    ::SendMessageW(control.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (control.Form->Class != TControlClass::Label) return;

  const HDC dc = ::GetDC(control.Window);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  if (control.Form->AutoSize) {
    // An empty label keeps the height of a line.
    const std::wstring measured = text.empty() ? L" " : text;
    RECT bounds{};
    ::DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &bounds,
                DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    if (const auto limit = limits_.find(control.Window); limit != limits_.end()) {
      width = std::min(width, Scaled(limit->second.cx, dpi_));
      height = std::min(height, Scaled(limit->second.cy, dpi_));
    }
    ::SetWindowPos(control.Window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const std::optional<TCaptionInk> ink = CaptionInk(dc, text);
    const LONG_PTR style = ::GetWindowLongPtrW(control.Window, GWL_STYLE);
    const LONG_PTR wanted = ink && CentredFitsBetter(*ink, Scaled(control.Form->Height, dpi_))
                                ? style | SS_CENTERIMAGE
                                : style & ~static_cast<LONG_PTR>(SS_CENTERIMAGE);
    if (wanted != style) {
      ::SetWindowLongPtrW(control.Window, GWL_STYLE, wanted);
      ::InvalidateRect(control.Window, nullptr, TRUE);
    }
  }
  ::SelectObject(dc, previous);
  ::ReleaseDC(control.Window, dc);
}

// An edit box or the memo takes its font when it tells of its new text
// (EN_CHANGE); a label, which tells nothing, here.
void TWin32Form::Write(HWND control, const std::wstring& text) {
  ::SetWindowTextW(control, text.c_str());
  const TPlaced* placed = PlacedOf(control);
  if (placed == nullptr) return;
  ShowMemoBars(*placed->Form, control);
  if (placed->Form->Class == TControlClass::Label) ApplyFont(*placed);
}

void TWin32Form::LimitSize(HWND label, int width, int height) {
  limits_[label] = SIZE{width, height};
  if (const TPlaced* placed = PlacedOf(label)) ApplyFont(*placed);
}

void TWin32Form::SetTextColor(HWND control, COLORREF colour) {
  textColors_[control] = colour;
  ::InvalidateRect(control, nullptr, TRUE);
}

void TWin32Form::Show(int showCommand) {
  ::ShowWindow(Handle, showCommand);
  ::UpdateWindow(Handle);
}

bool TWin32Form::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                           LRESULT& /*result*/) {
  return false;
}

void TWin32Form::OnClick(HWND /*button*/) {}

void TWin32Form::Guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
    // The window stays as it was.
  }
}

LRESULT CALLBACK TWin32Form::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->Handle = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TWin32Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefDlgProcW(window, message, wParam, lParam);
  return form->Message(message, wParam, lParam);
}

LRESULT TWin32Form::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND: {
      // Enter with no default button, or Escape: the dialog manager's OK
      // and Cancel. Enter clicks the button that has the focus, however it
      // got it; the form has no OK or Cancel of its own.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        const HWND focus = ::GetFocus();
        if (LOWORD(wParam) == IDOK && (focus == Button1 || focus == Button2 || focus == Button3)) {
          ::SendMessageW(focus, BM_CLICK, 0, 0);
        }
        return 0;
      }
      const auto from = reinterpret_cast<HWND>(lParam);
      if (from == nullptr) break;
      if (HIWORD(wParam) == BN_CLICKED) {
        if (from == Button1 || from == Button2 || from == Button3) OnClick(from);
        return 0;
      }
      if (HIWORD(wParam) == EN_CHANGE) {
        // New text may need another face.
        if (const TPlaced* placed = PlacedOf(from)) Guarded([&] { ApplyFont(*placed); });
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      const auto colour = textColors_.find(reinterpret_cast<HWND>(lParam));
      ::SetTextColor(
          dc, colour != textColors_.end() ? colour->second : ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DPICHANGED:
      // Moved to a screen of another dpi: the system suggests the place and
      // size there; the controls, fonts and icons follow.
      Guarded([&] {
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(Handle, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        Place();
        OnPlaced();
        icons_.Give(Handle, instance_, dpi_);
      });
      return 0;
    case WM_CLOSE:
      // As a window, not a dialog, which would only be told to cancel.
      ::DestroyWindow(Handle);
      return 0;
    case WM_DESTROY:
      OnMessage(message, wParam, lParam, result);
      if (made_) ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // The last message: the window and its controls are gone after it.
      const HWND window = Handle;
      for (TPlaced& control : placed_) {
        Member(control.Form->Name) = nullptr;
        control.Window = nullptr;
      }
      Handle = nullptr;
      return ::DefDlgProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  if (OnMessage(message, wParam, lParam, result)) return result;
  return ::DefDlgProcW(Handle, message, wParam, lParam);
}
