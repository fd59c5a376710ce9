/*
 * Sets the window up on a pseudo-terminal and turns its displayed values into a snapshot that
 * tests compare and print. Bytes written to the terminal reach the serial control only while the
 * event loop runs, so receiving pumps it. A tick is then called directly. The fixture takes its
 * first snapshot before the test body runs.
 */
#include "FormFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <utility>

#include "ErrorDisplay.h"
#include "EventPump.h"

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

void PrintTo(const TWindowState& s, std::ostream* os) {
  *os << "{Memo1=\"" << s.Memo1.toStdString() << "\" Label3=\"" << s.Label3.toStdString()
      << "\" Label5=\"" << s.Label5.toStdString() << "\" Label7=\"" << s.Label7.toStdString()
      << "\" Label9=\"" << s.Label9.toStdString() << "\" Label11=\"" << s.Label11.toStdString()
      << "\" colour=" << s.Label11Colour.name().toStdString() << " Edit1=\""
      << s.Edit1.toStdString() << "\" Edit2=\"" << s.Edit2.toStdString() << "\"}";
}

TWindowState Snapshot(const TForm2Window& form) {
  return {form.Memo1->toPlainText(),
          form.Label3->text(),
          form.Label5->text(),
          form.Label7->text(),
          form.Label9->text(),
          form.Label11->text(),
          form.Label11->palette().color(QPalette::WindowText),
          form.Edit1->text(),
          form.Edit2->text()};
}

// Members are built in the order the class declares them: the terminal's path must exist before
// the variable names it, and both before the window.
TFormOnLine::TFormOnLine(bool recordBoxes, const TReadingOptions& options)
    : port4("SATWATCHER_COM4", pty.Path()),
      boxes(recordBoxes),
      form(std::make_unique<TForm2Window>(nullptr, options)) {}

TFormOnLine::~TFormOnLine() = default;

bool TFormOnLine::Receive(std::string_view bytes) {
  // Bytes still unread count too: with 10 held and 5 sent, the wait is for 15.
  const int expected = form->MSComm1.InBufferCount() + static_cast<int>(bytes.size());
  return pty.Write(bytes) && PumpUntil([&] { return form->MSComm1.InBufferCount() >= expected; });
}

void TFormOnLine::Tick() {
  form->Dispatch([this] { form->Timer1Timer(); });
}

void FormFixture::SetUp() {
  ASSERT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
  initial = Snapshot(*form);
}

void FormFixture::Receive(std::string_view bytes) { ASSERT_TRUE(TFormOnLine::Receive(bytes)); }
