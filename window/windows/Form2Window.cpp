#include "Form2Window.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "ErrorDisplay.h"
#include "Fonts.h"
#include "Unit2Form.h"
#include "WideText.h"
#include "Win32SerialDevice.h"

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kPollIntervalMs = 1000;
constexpr UINT kFormDpi = 96;

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SystemErrorText(::GetLastError()));
}

// A place or size of the form, in pixels at the screen's dpi.
int Scaled(int pixels, UINT dpi) {
  return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kFormDpi));
}

// The screen's pixels per inch where `window` is. Windows before 10 say it
// for the whole screen only.
UINT DpiOf(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const TGetDpiForWindow getDpiForWindow = [] {
    TGetDpiForWindow function = nullptr;
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    static_assert(sizeof function == sizeof found);
    std::memcpy(&function, &found, sizeof function);
    return function;
  }();
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kFormDpi;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The order the controls are made in, which is their z-order, the first on
// top. The dialog keys move the focus in z-order, so the controls that take
// it come in the form's tab order. A screen reader names an edit after the
// label just before it in z-order, so each label naming such a control comes
// just before it (none of those overlaps another control). The other labels
// come last: on the form a label is drawn under every control that has a
// window, and one that grows with its text (the remainder) must not draw
// over the memo.
std::vector<const TFormControl*> CreationOrder() {
  std::vector<const TFormControl*> focusable;
  std::vector<const TFormControl*> under;
  const auto namesFocusable = [](const TFormControl& label) {
    return label.Buddy != nullptr &&
           std::any_of(std::begin(kForm2Controls), std::end(kForm2Controls),
                       [&](const TFormControl& other) {
                         return other.TabOrder >= 0 && std::wcscmp(other.Name, label.Buddy) == 0;
                       });
  };
  for (const TFormControl& control : kForm2Controls) {
    if (control.TabOrder >= 0) {
      focusable.push_back(&control);
    } else if (!namesFocusable(control)) {
      under.push_back(&control);
    }
  }
  std::stable_sort(
      focusable.begin(), focusable.end(),
      [](const TFormControl* a, const TFormControl* b) { return a->TabOrder < b->TabOrder; });
  std::vector<const TFormControl*> order;
  for (const TFormControl* control : focusable) {
    for (const TFormControl& label : kForm2Controls) {
      if (label.Buddy != nullptr && std::wcscmp(label.Buddy, control->Name) == 0) {
        order.push_back(&label);
      }
    }
    order.push_back(control);
  }
  order.insert(order.end(), under.begin(), under.end());
  return order;
}

// The system's control class and styles for a control of the form.
struct TWindowKind {
  const wchar_t* ClassName;
  DWORD Style;
  DWORD ExStyle;
};

TWindowKind KindOf(const TFormControl& control) {
  // Each draws only where no control above it lies.
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (control.Class) {
    case TControlClass::Label: {
      // A label breaks lines only where its text does, and shows '&' as it is.
      DWORD align = SS_LEFTNOWORDWRAP;
      if (control.Alignment == TAlignment::Center) align = SS_CENTER;
      if (control.Alignment == TAlignment::Right) align = SS_RIGHT;
      return {L"STATIC", child | SS_NOPREFIX | align, 0};
    }
    case TControlClass::Edit:
      return {L"EDIT", child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case TControlClass::Button:
      return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case TControlClass::Memo: {
      DWORD style = child | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      // Without ES_AUTOHSCROLL the memo wraps its lines at its right edge. An
      // edit made with WS_HSCROLL scrolls sideways instead of wrapping, so a
      // wrapping memo gets its horizontal bar after it is made (ShowMemoBars).
      if (!control.WordWrap) style |= ES_AUTOHSCROLL;
      if (control.HorizontalScrollBar && !control.WordWrap) style |= WS_HSCROLL;
      if (control.VerticalScrollBar) style |= WS_VSCROLL;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
  }
  return {L"STATIC", child, 0};
}

// A wrapping memo's horizontal scroll bar, which the form shows all the
// time: there, with nothing to scroll.
void ShowMemoBars(const TFormControl& control, HWND window) {
  if (control.Class != TControlClass::Memo || !control.HorizontalScrollBar || !control.WordWrap) {
    return;
  }
  ::ShowScrollBar(window, SB_HORZ, TRUE);
  ::EnableScrollBar(window, SB_HORZ, ESB_DISABLE_BOTH);
}

// The memo takes the dialog keys as the form's memo does: Enter breaks a
// line, Tab moves on to the next control. A multiline edit asks for every
// key, Tab included, which would keep the focus in it for good.
LRESULT CALLBACK MemoKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          UINT_PTR subclass, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = ::DefSubclassProc(window, message, wParam, lParam);
    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      code |= DLGC_WANTMESSAGE;
    }
    return code;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, MemoKeys, subclass);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// The form's font for a control: its own, or the window's.
const TFormFont& FontOfControl(const TFormControl& control) {
  return control.Font.Family != nullptr ? control.Font : kForm2Window.Font;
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
  windowClass.hIcon = static_cast<HICON>(
      ::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                   ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(
      ::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                   ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kForm2Window.ClassName;
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowSystemError("The window's class could not be registered");
  }
}

}  // namespace

TForm2Window::TForm2Window(HINSTANCE instance, std::unique_ptr<TSerialDevice> device)
    : TForm2(device ? std::move(device) : std::make_unique<TWin32SerialDevice>()) {
  RegisterFormClass(instance, WindowProcedure);
  // Made hidden at its stored place; shown by Show once FormCreate has run.
  // The form draws its background only where no control lies.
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
    MakeControls(instance);
    NameWithoutCaption();
    Place();
    // Enabled as stored; no tick can run before FormCreate switches it off,
    // since no message is handled until then.
    Timer1On();
  } catch (...) {
    // Messages to a window that was never made go to the system alone.
    ::SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    ::DestroyWindow(Handle);
    throw;
  }
  made_ = true;
  Dispatch([this] { FormCreate(); });
}

TForm2Window::~TForm2Window() {
  if (Handle != nullptr) {
    made_ = false;
    ::DestroyWindow(Handle);
  }
}

void TForm2Window::MakeControls(HINSTANCE instance) {
  for (const TFormControl* control : CreationOrder()) {
    const TWindowKind kind = KindOf(*control);
    // Each is placed at the screen's dpi by Place.
    const HWND window = ::CreateWindowExW(
        kind.ExStyle, kind.ClassName, control->Caption, kind.Style, 0, 0, 0, 0, Handle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control->Id)), instance, nullptr);
    if (window == nullptr) ThrowSystemError("A control of the window could not be made");
    ShowMemoBars(*control, window);
    if (control->Class == TControlClass::Memo) ::SetWindowSubclass(window, MemoKeys, 0, 0);
    ControlNamed(control->Name) = window;
    placed_.push_back({control, window});
  }
}

// A screen reader names a control from the label before it; a control that
// no caption names takes the name and description the form gives it.
void TForm2Window::NameWithoutCaption() {
  IAccPropServices* names = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&names)))) {
    return;  // the window works without
  }
  for (const TPlaced& control : placed_) {
    if (control.Form->AccessibleName != nullptr) {
      names->SetHwndPropStr(control.Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_NAME, control.Form->AccessibleName);
    }
    if (control.Form->AccessibleDescription != nullptr) {
      names->SetHwndPropStr(control.Window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_DESCRIPTION, control.Form->AccessibleDescription);
    }
  }
  names->Release();
}

HWND& TForm2Window::ControlNamed(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, HWND TForm2Window::*> kControls[]{
      {L"Label1", &TForm2Window::Label1},   {L"Label2", &TForm2Window::Label2},
      {L"Label3", &TForm2Window::Label3},   {L"Label4", &TForm2Window::Label4},
      {L"Label5", &TForm2Window::Label5},   {L"Label6", &TForm2Window::Label6},
      {L"Label7", &TForm2Window::Label7},   {L"Label8", &TForm2Window::Label8},
      {L"Label9", &TForm2Window::Label9},   {L"Label10", &TForm2Window::Label10},
      {L"Label11", &TForm2Window::Label11}, {L"Edit1", &TForm2Window::Edit1},
      {L"Edit2", &TForm2Window::Edit2},     {L"Button1", &TForm2Window::Button1},
      {L"Button2", &TForm2Window::Button2}, {L"Button3", &TForm2Window::Button3},
      {L"Memo1", &TForm2Window::Memo1},
  };
  for (const auto& [controlName, member] : kControls) {
    if (controlName == name) return this->*member;
  }
  throw std::logic_error("The form has a control TForm2 does not know: " +
                         Utf8Text(std::wstring(name)));
}

const TForm2Window::TPlaced* TForm2Window::PlacedOf(HWND window) const {
  for (const TPlaced& control : placed_) {
    if (control.Window == window) return &control;
  }
  return nullptr;
}

// Places and sizes the controls and gives them their fonts, at the screen's
// dpi.
void TForm2Window::Place() {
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
void TForm2Window::ApplyFont(const TPlaced& control) {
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
    ::SetWindowPos(control.Window, nullptr, 0, 0, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const LONG_PTR style = ::GetWindowLongPtrW(control.Window, GWL_STYLE);
    const LONG_PTR wanted = CentredFitsBetter(dc, text, Scaled(control.Form->Height, dpi_))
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

// Shows `text` in a control: its font first, for the face that draws it.
void TForm2Window::Write(HWND control, const std::wstring& text) {
  ::SetWindowTextW(control, text.c_str());
  if (const TPlaced* placed = PlacedOf(control)) ApplyFont(*placed);
}

void TForm2Window::Show(int showCommand) {
  ::ShowWindow(Handle, showCommand);
  ::UpdateWindow(Handle);
}

void TForm2Window::Timer1On() {
  if (::SetTimer(Handle, kTimer1, kPollIntervalMs, nullptr) == 0) {
    ThrowSystemError("Not enough timers available");
  }
  timer1Enabled_ = true;
}

void TForm2Window::Timer1Off() {
  ::KillTimer(Handle, kTimer1);
  timer1Enabled_ = false;
}

void TForm2Window::ShowText(std::string_view control, std::string_view text, TText kind) {
  Write(ControlNamed(OwnText(control)), kind == TText::Own ? OwnText(text) : ReceivedText(text));
}

void TForm2Window::SetTextColor(std::string_view control, const TColor& colour) {
  const HWND window = ControlNamed(OwnText(control));
  textColors_[window] = RGB(colour.Red, colour.Green, colour.Blue);
  ::InvalidateRect(window, nullptr, TRUE);
}

bool TForm2Window::Timer1Enabled() const { return timer1Enabled_; }

void TForm2Window::SetTimer1Enabled(bool enabled) {
  if (enabled) {
    Timer1On();
  } else {
    Timer1Off();
  }
}

void TForm2Window::CloseWindow() { ::SendMessageW(Handle, WM_CLOSE, 0, 0); }

// Received bytes in the box as in the controls, in the ANSI code page.
void TForm2Window::ShowErrorBox(const std::string& text, TText kind) {
  ShowBox(Handle, kind == TText::Own ? OwnText(text) : ReceivedText(text));
}

LRESULT CALLBACK TForm2Window::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form =
        static_cast<TForm2Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->Handle = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm2Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefDlgProcW(window, message, wParam, lParam);
  return form->Message(message, wParam, lParam);
}

LRESULT TForm2Window::Message(UINT message, WPARAM wParam, LPARAM lParam) {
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
        if (from == Button1) Dispatch([this] { Button1Click(); });
        if (from == Button2) Dispatch([this] { Button2Click(); });
        if (from == Button3) Dispatch([this] { Button3Click(); });
        return 0;
      }
      if (HIWORD(wParam) == EN_CHANGE) {
        // Typed text may need another face.
        if (const TPlaced* placed = PlacedOf(from)) ApplyFont(*placed);
        return 0;
      }
      break;
    }
    case WM_TIMER:
      if (wParam != kTimer1) break;
      // A tick that came due just before polling was switched off.
      if (timer1Enabled_) Dispatch([this] { Timer1Timer(); });
      return 0;
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      const auto colour = textColors_.find(reinterpret_cast<HWND>(lParam));
      ::SetTextColor(
          dc, colour != textColors_.end() ? colour->second : ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another dpi: the system suggests the place and
      // size there; the controls and fonts follow.
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(Handle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      Place();
      return 0;
    }
    case WM_CLOSE:
      // As a window, not a dialog, which would only be told to cancel.
      ::DestroyWindow(Handle);
      return 0;
    case WM_DESTROY:
      Timer1Off();
      if (made_) ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // The last message: the window and its controls are gone after it.
      const HWND window = Handle;
      for (TPlaced& control : placed_) {
        ControlNamed(control.Form->Name) = nullptr;
        control.Window = nullptr;
      }
      Handle = nullptr;
      return ::DefDlgProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefDlgProcW(Handle, message, wParam, lParam);
}
