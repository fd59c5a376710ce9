#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Unit2.h"
#include "ui_Unit2.h"

class QTimer;
class TSkyPanel;

// Form2 on Qt: the window and its controls, made from the form Unit2.ui (the
// Ui::TForm2 members Label1 to Label11, Edit1, Edit2, Button1 to Button3 and
// Memo1), and Timer1, a QTimer; TForm2's handlers do the rest. The window
// owns all of them.
class TForm2Window : public QWidget, public Ui::TForm2, public ::TForm2 {
  Q_OBJECT

 public:
  // Makes the window, hidden, with the serial control reading through
  // `device` (when none is given, the source `options` name: the terminal
  // device unless another is named) as `options` ask, and runs FormCreate.
  explicit TForm2Window(std::unique_ptr<TSerialDevice> device = nullptr,
                        const TReadingOptions& options = {});
  ~TForm2Window() override;

  // Where the window shows, as the form stores it.
  static constexpr QPoint StoredPlace{276, 107};

  QTimer* Timer1;
  // The sky panel, in the reading for any receiver only; null otherwise.
  std::unique_ptr<::TSkyPanel> SkyPanel;

  void ShowSky(const TSkyView& view) override;

 protected:
  void ShowText(std::string_view control, std::string_view text, TText kind) override;
  void SetTextColor(std::string_view control, const TColor& colour) override;
  [[nodiscard]] bool Timer1Enabled() const override;
  void SetTimer1Enabled(bool enabled) override;
  void CloseWindow() override;
  void ShowErrorBox(const std::string& text, TText kind) override;
  void ShowReadingInTitle(std::string_view reading) override;
  void CallOnWindowThread(std::function<void()> work) override;

 private:
  QWidget& Control(std::string_view name) const;
  // Calls `handler` from the event loop when `signal` of `sender` comes.
  template <class Sender, class Signal>
  void Connect(Sender* sender, Signal signal, void (::TForm2::*handler)());

  // The form's controls by name, for what the handlers write.
  std::map<std::string, QWidget*, std::less<>> controls_;
  QString caption_;
};
