#pragma once

// The window in this process on a pseudo-terminal the test floods.

#include <malloc.h>

#include <memory>
#include <string>
#include <string_view>

#include "Line.h"
#include "WindowTestSupport.h"

// Bytes the heap has handed out and not got back.
inline std::size_t HeapInUse() { return mallinfo2().uordblks; }

// What the memo shows for received bytes: the locale's text (UTF-8 here),
// with a carriage return, a line feed and the pair each one line break.
inline QString MemoText(std::string_view bytes) {
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// A window on a line the test floods.
class FormOnLine : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SATWATCHER_COM4", QByteArray::fromStdString(line.Path));
    form = std::make_unique<TForm2>();
    ASSERT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
  }

  // The receiver sends `bytes` (no more than the control holds); returns
  // once the control has them all.
  void Receive(std::string_view bytes) {
    const int before = form->MSComm1->InBufferCount();
    ASSERT_TRUE(line.Write(bytes));
    ASSERT_TRUE(WaitUntil(
        [&] { return form->MSComm1->InBufferCount() >= before + static_cast<int>(bytes.size()); }));
  }

  // One tick, called the way the timer's connection calls it.
  void Tick() {
    Dispatch([this] { form->Timer1Timer(); });
  }

  TLine line;
  TBoxWatcher boxes;
  std::unique_ptr<TForm2> form;
};
