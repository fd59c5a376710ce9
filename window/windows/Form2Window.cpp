#include "Form2Window.h"

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Dpi.h"
#include "ErrorDisplay.h"
#include "ReceivedText.h"
#include "SkyLayout.h"
#include "Source.h"
#include "Unit2Form.h"
#include "WideText.h"

namespace {

constexpr UINT_PTR kTimer1 = 1;
// Work handed to the window's thread is waiting.
constexpr UINT kWorkWaits = WM_APP + 1;

}  // namespace

TForm2Window::TForm2Window(HINSTANCE instance, std::unique_ptr<TSerialDevice> device,
                           const TReadingOptions& options)
    // The options are copied: they also choose the device, in the same call.
    : TForm2(device ? std::move(device) : MakeSource(options.Source), options),
      TWin32Form(instance) {
  try {
    if (AnyReceiver()) MakeSkyPanel(instance);
    NameWithoutCaption();
    StartTimer1AsStored();
  } catch (...) {
    // Messages to a window that was never made go to the system alone.
    ::SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    ::DestroyWindow(Handle);
    Handle = nullptr;
    throw;
  }
  Made();
  workTo_ = Handle;
  Dispatch([this] { FormCreate(); });
}

TForm2Window::~TForm2Window() { Quiet(); }

// A screen reader names a control from the label before it; a control that
// no caption names takes the name and description the form gives it.
void TForm2Window::NameWithoutCaption() {
  IAccPropServices* names = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&names)))) {
    return;  // the window works without
  }
  for (const TFormControl& control : kForm2Controls) {
    const HWND window = ControlNamed(control.Name);
    if (control.AccessibleName != nullptr) {
      names->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                            control.AccessibleName);
    }
    if (control.AccessibleDescription != nullptr) {
      names->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_DESCRIPTION, control.AccessibleDescription);
    }
  }
  names->Release();
}

// The window grows to the right for the panel; the form's controls keep
// their places and sizes, and Label3 is cut to its own area, clear of the
// memo below it and of the panel.
void TForm2Window::MakeSkyPanel(HINSTANCE instance) {
  sky_ = std::make_unique<TWin32SkyPanel>(Handle, instance);
  RECT outer{};
  ::GetWindowRect(Handle, &outer);
  const int width = Scaled(kSkyWindowWidth, Dpi());
  // Grown from its stored place, it may run off the screen's right edge:
  // moved left as far as it takes to show it whole.
  int left = outer.left;
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (::GetMonitorInfoW(::MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &screen) &&
      left + width > screen.rcWork.right) {
    left = std::max(screen.rcWork.left, screen.rcWork.right - width);
  }
  ::SetWindowPos(Handle, nullptr, left, outer.top, width, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  LimitSize(Label3, kLabel3Area.Width, kLabel3Area.Height);
  sky_->Place(Dpi());
}

void TForm2Window::OnPlaced() {
  if (sky_) sky_->Place(Dpi());
}

void TForm2Window::ShowSky(const TSkyView& view) {
  if (sky_) sky_->Show(view);
}

void TForm2Window::Timer1On() {
  if (::SetTimer(Handle, kTimer1, static_cast<UINT>(kPollIntervalMs), nullptr) == 0) {
    throw std::runtime_error("Not enough timers available: " + SystemErrorText(::GetLastError()));
  }
  timer1Enabled_ = true;
}

void TForm2Window::Timer1Off() {
  if (Handle != nullptr) ::KillTimer(Handle, kTimer1);
  timer1Enabled_ = false;
}

void TForm2Window::ShowText(std::string_view control, std::string_view text, TText kind) {
  Write(ControlNamed(OwnText(control)), kind == TText::Own ? OwnText(text) : ReceivedText(text));
}

void TForm2Window::SetTextColor(std::string_view control, const TColor& colour) {
  TWin32Form::SetTextColor(ControlNamed(OwnText(control)),
                           RGB(colour.Red, colour.Green, colour.Blue));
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

void TForm2Window::ShowReadingInTitle(std::string_view reading) {
  const std::wstring title = OwnText(ReadingTitle(Utf8Text(kForm2Window.Caption), reading));
  ::SetWindowTextW(Handle, title.c_str());
}

void TForm2Window::CallOnWindowThread(std::function<void()> work) {
  const std::lock_guard held(workLock_);
  work_.push_back(std::move(work));
  if (work_.size() == 1 && workTo_ != nullptr) ::PostMessageW(workTo_, kWorkWaits, 0, 0);
}

void TForm2Window::OnClick(HWND button) {
  for (const TButtonHandler& each : ButtonHandlers) {
    if (button == ControlNamed(OwnText(each.Button))) {
      Dispatch([this, handler = each.Handler] { (this->*handler)(); });
    }
  }
}

void TForm2Window::Guarded(const std::function<void()>& work) noexcept { Dispatch(work); }

bool TForm2Window::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kTimer1) return false;
      // A tick that came due just before polling was switched off.
      if (timer1Enabled_) Dispatch([this] { Timer1Timer(); });
      result = 0;
      return true;
    case kWorkWaits: {
      std::vector<std::function<void()>> work;
      {
        const std::lock_guard held(workLock_);
        work.swap(work_);
      }
      for (const std::function<void()>& each : work) each();
      result = 0;
      return true;
    }
    case WM_DESTROY: {
      Timer1Off();
      const std::lock_guard held(workLock_);
      workTo_ = nullptr;
      return true;
    }
    default:
      return false;
  }
}
