#pragma once

// The program's one window, Form2, as its handlers see it: the serial
// control, the receive cycle and the three commands, written once for both
// front ends. A front end (linux/, windows/) makes the form's controls and
// Timer1 and derives from TForm2 to give the handlers the little they ask
// of them: a control's text, a label's colour, the timer switched, the
// window closed, the error display's box, the reading named in the title,
// and work handed to the window's thread.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "DisplayUpdate.h"
#include "ReadingOptions.h"
#include "Recording.h"
#include "SentenceReader.h"
#include "SerialControl.h"
#include "SkyView.h"

// The serial communications control as the form names its class.
using TMSComm = TSerialControl;

// Timer1's interval, as the form stores it.
inline constexpr int kPollIntervalMs = 1000;

// The window's title while it names a reading: the form's caption, a dash
// and the reading ("Satwatcher — 任何接收器 gpsd localhost:2947"). UTF-8.
std::string ReadingTitle(std::string_view caption, std::string_view reading);

class TForm2 {
  // Before the serial control, which reads through it.
  std::shared_ptr<TRecording> recording_;

 public:
  virtual ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // Owns the receiver's port for the window's life.
  TMSComm MSComm1;

  // Opens the recording, when one is asked for (a file that does not open
  // is told in a box of its own, and the program goes on without it), sets
  // up the serial port for the reading asked for and switches polling
  // off; run once by the front end through Dispatch, after every control
  // exists and before the window is first shown.
  void FormCreate();
  // One poll: shows what was received and the readings decoded from it.
  void Timer1Timer();
  // "接收": empties the longitude and latitude, then polls. In the reading
  // for any receiver, turning polling on also polls at once, so what the
  // line's thread holds shows without waiting a second.
  void Button1Click();
  // "停止接收": stops polling; the port stays open and keeps receiving.
  void Button2Click();
  // "離開": closes the window, which ends the program.
  void Button3Click();

  // Which handler each of the form's buttons runs when clicked, by the
  // button's name on the form.
  struct TButtonHandler {
    std::string_view Button;
    void (TForm2::*Handler)();
  };
  static const std::array<TButtonHandler, 3> ButtonHandlers;

  // Runs `handler` as the message loop runs every handler of the window: a
  // failure leaves it and goes to the application's error display, one
  // report at a time (Report.h). The one way the front end calls the
  // handlers, and anything else of the window's that can fail.
  void Dispatch(const std::function<void()>& handler) noexcept;

  // What a text shown in a control is: bytes as they came off the line, in
  // the received text's encoding, or one of the program's own (UTF-8).
  enum class TText { Received, Own };

 protected:
  // The serial control reads the receiver through `device`, this
  // platform's, by `clock`, as `options` ask.
  explicit TForm2(std::unique_ptr<TSerialDevice> device, TReadingOptions options = {},
                  std::shared_ptr<TClock> clock = SystemClock());

  // For the front end's destructor, first: the serial control's thread no
  // longer hands work to the window.
  void Quiet();

  // Timer1 as the form stores it: enabled. For the front end's constructor,
  // once Timer1 exists; no tick can run before FormCreate switches it off,
  // since no event is handled until then.
  void StartTimer1AsStored();

  // Shows `text` in the control the form names `control` (an edit box's
  // text, the memo's, a label's caption).
  virtual void ShowText(std::string_view control, std::string_view text, TText kind) = 0;
  // Draws the text of the control the form names `control` in `colour`.
  virtual void SetTextColor(std::string_view control, const TColor& colour) = 0;
  // Timer1, which ticks every kPollIntervalMs while it is enabled.
  [[nodiscard]] virtual bool Timer1Enabled() const = 0;
  virtual void SetTimer1Enabled(bool enabled) = 0;
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;
  // The application's error display: a modal box with `text`, the
  // application's title, the stop icon and one OK button; returns once it
  // is dismissed.
  virtual void ShowErrorBox(const std::string& text, TText kind) = 0;
  // Names the reading after the form's caption in the window's title
  // (ReadingTitle).
  virtual void ShowReadingInTitle(std::string_view reading) = 0;
  // Runs `work` on the window's thread soon; called from any thread.
  virtual void CallOnWindowThread(std::function<void()> work) = 0;
  // The reading for any receiver only: shows the sky panel as `view` has it.
  // A front end shows the panel only in that reading; the default window
  // stays as the form stores it.
  virtual void ShowSky(const TSkyView& /*view*/) {}

  // The reading for receivers of any kind is the one asked for.
  [[nodiscard]] bool AnyReceiver() const { return anyReceiver_ != nullptr; }

 private:
  void ShowReadings(const TDisplayUpdate& update);
  // Names the reading and its source in the title, or the line's speed,
  // when that changed since it was last named; after every read too, for a
  // source that names itself anew (a capture at its end).
  void ShowLineSpeed();
  // The tick's reading.
  void Poll();
  // The tick's work in the reading for any receiver.
  void ReadAnyReceiver();
  // While polling, until the first reading has shown, the next whole
  // sentence the line brings is read as it comes, not at the next tick.
  void AwaitSentence();

  // The sky panel's part of the reading for any receiver: what the window
  // shows now, and the seconds counted from 接收 (a tick each) to the first
  // fix, which keep their figure once it came.
  struct TSkyShown {
    TDisplayUpdate Shown;
    TFirstFixCount FirstFix;
  };

  const TReadingOptions options_;
  // What the title names after the form's caption; nothing before the
  // first time.
  std::optional<std::string> titled_;
  // The reading for receivers of any kind, which joins reads; null for the
  // default one.
  std::unique_ptr<TSentenceReader> anyReceiver_;
  TSkyShown sky_;
  // No reading has shown yet in the reading for any receiver.
  bool readingAwaited_ = true;
};
