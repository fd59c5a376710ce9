#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "SkyPanel.h"
#include "Unit2.h"
#include "Win32Form.h"

// Form2 on Win32: the window made from the form (Win32Form.h), Timer1 (a
// timer of the window), and the names a screen reader gives its controls;
// TForm2's handlers do the rest. The window owns all of them.
class TForm2Window : public TForm2, public TWin32Form {
 public:
  // Makes the window, hidden, and every control of the form, with the serial
  // control reading through `device` (when none is given, the Win32 device
  // of the source `options` name) as `options` ask, then runs FormCreate. Throws when the window
  // cannot be made.
  explicit TForm2Window(HINSTANCE instance, std::unique_ptr<TSerialDevice> device = nullptr,
                        const TReadingOptions& options = {});
  ~TForm2Window() override;

  // The reading for any receiver only: the panel beside the form.
  void ShowSky(const TSkyView& view) override;
  // The sky panel; null in the default reading.
  [[nodiscard]] const TWin32SkyPanel* Sky() const { return sky_.get(); }

 protected:
  void ShowText(std::string_view control, std::string_view text, TText kind) override;
  void SetTextColor(std::string_view control, const TColor& colour) override;
  [[nodiscard]] bool Timer1Enabled() const override;
  void SetTimer1Enabled(bool enabled) override;
  void CloseWindow() override;
  void ShowErrorBox(const std::string& text, TText kind) override;
  void ShowReadingInTitle(std::string_view reading) override;
  void CallOnWindowThread(std::function<void()> work) override;

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnClick(HWND button) override;
  void Guarded(const std::function<void()>& work) noexcept override;
  void OnPlaced() override;

 private:
  void NameWithoutCaption();
  void MakeSkyPanel(HINSTANCE instance);
  void Timer1On();
  void Timer1Off();

  bool timer1Enabled_ = false;
  // Work for the window's thread, handed over from others, and the window
  // that is told of it until it is destroyed.
  std::mutex workLock_;
  std::vector<std::function<void()>> work_;
  HWND workTo_ = nullptr;
  std::unique_ptr<TWin32SkyPanel> sky_;
};
