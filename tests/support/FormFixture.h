#pragma once

// The program's window in this process, reading a pseudo-terminal as its
// port 4, with the error display's boxes watched; and what the window shows
// of the readings.

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <memory>
#include <ostream>
#include <string_view>

#include "BoxWatcher.h"
#include "Environment.h"
#include "Form2Window.h"
#include "Pty.h"
#include "ReceiverSentences.h"

// gtest shows a QString as its text.
void PrintTo(const QString& text, std::ostream* os);

// What the window shows of the readings.
struct TWindowState {
  QString Memo1, Label3, Label5, Label7, Label9, Label11;
  QColor Label11Colour;
  QString Edit1, Edit2;

  friend bool operator==(const TWindowState&, const TWindowState&) = default;
  friend void PrintTo(const TWindowState& s, std::ostream* os);
};

TWindowState Snapshot(const TForm2Window& form);

inline const QColor kGreen(0, 128, 0);
inline const QColor kRed(255, 0, 0);

// The window on a working port: a pseudo-terminal named by SATWATCHER_COM4.
// Boxes are watched from before the window is made.
class TFormOnLine {
 public:
  // `recordBoxes`: see TBoxWatcher; the window reads as `options` ask.
  explicit TFormOnLine(bool recordBoxes = true, const TReadingOptions& options = {});
  ~TFormOnLine();
  TFormOnLine(const TFormOnLine&) = delete;
  TFormOnLine& operator=(const TFormOnLine&) = delete;

  // The receiver sends `bytes` (no more than the control holds); true once
  // the serial control holds them all.
  bool Receive(std::string_view bytes);

  // One tick, called the way the timer's connection calls it.
  void Tick();

  TPty pty;
  TScopedVariable port4;
  TBoxWatcher boxes;
  std::unique_ptr<TForm2Window> form;
};

// A test of the window on a working port; `initial` is what it showed once
// made.
class FormFixture : public ::testing::Test, protected TFormOnLine {
 protected:
  void SetUp() override;

  // The receiver sends `bytes`; returns once the serial control holds them.
  void Receive(std::string_view bytes);

  TWindowState initial;
};
