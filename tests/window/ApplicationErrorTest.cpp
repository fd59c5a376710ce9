// The last-resort box for a window that cannot be made, and the program
// entry that shows it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <memory>
#include <string>

#include "ApplicationError.h"
#include "BoxWatcher.h"
#include "LocalTimeStamp.h"
#include "OleException.h"
#include "StartUp.h"

// Outside any namespace and exported, so dladdr can name it.
[[gnu::noinline]] void ThrowFromTheTests(const char* message) { throw EConvertError(message); }

namespace {

// A failure kept past its catch block, paired with the address it was thrown from. Both members
// stay null when nothing was thrown.
struct TCaught {
  std::exception_ptr Failure;
  const void* Site = nullptr;
};

template <class F>
TCaught Catch(F&& f) {
  try {
    f();
  } catch (...) {
    // Taken inside the handler, beside the exception it belongs to, so that the returned pair
    // describes one and the same throw.
    const void* site = LastThrowSite();
    return {std::current_exception(), site};
  }
  return {};
}

// Captures the class, the module, the address as 16 upper-case hex digits, and the message. The
// message capture may span lines and keeps its closing full stop: "bad date" comes out as "bad
// date.".
const QRegularExpression kText(
    QStringLiteral("^Exception (.+) in module (.+) at ([0-9A-F]{16})\\.\\r\\n(.*)\\r\\n$"),
    QRegularExpression::DotMatchesEverythingOption);

TEST(ApplicationErrorText, NamesTheClassModuleAndAddressOfTheThrow) {
  const TCaught caught = Catch([] { ThrowFromTheTests("bad date"); });
  const QString text = QString::fromStdString(ApplicationErrorText(caught.Failure, caught.Site));

  const QRegularExpressionMatch m = kText.match(text);
  ASSERT_TRUE(m.hasMatch()) << text.toStdString();
  EXPECT_EQ(m.captured(1), "EConvertError");
  EXPECT_EQ(m.captured(2), "window_tests");
  EXPECT_EQ(m.captured(4), "bad date.");

  // The address counts from the start of the module and lands in the
  // function that threw.
  Dl_info self{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&ThrowFromTheTests), &self), 0);
  bool ok = false;
  const auto offset = static_cast<std::uintptr_t>(m.captured(3).toULongLong(&ok, 16));
  ASSERT_TRUE(ok);
  const auto* returnAddress =
      reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(self.dli_fbase) + offset);
  Dl_info thrower{};
  // A return address points behind the call, which for a call that never returns can already be
  // past the function's end. One byte back is still inside the call.
  ASSERT_NE(dladdr(returnAddress - 1, &thrower), 0);
  ASSERT_NE(thrower.dli_sname, nullptr);
  EXPECT_STREQ(thrower.dli_sname, "_Z17ThrowFromTheTestsPKc");
}

TEST(ApplicationErrorText, NamesTheLibraryThatThrew) {
  // The string is empty, so index 3 is out of range and at() throws from the library's own code,
  // not from this test's module.
  const TCaught caught = Catch([] {
    std::string empty;
    // cppcheck-suppress containerOutOfBounds ; the throw from inside the library is the point
    (void)empty.at(3);
  });
  const QString text = QString::fromStdString(ApplicationErrorText(caught.Failure, caught.Site));
  const QRegularExpressionMatch m = kText.match(text);
  ASSERT_TRUE(m.hasMatch()) << text.toStdString();
  EXPECT_EQ(m.captured(1), "std::out_of_range");
  EXPECT_TRUE(m.captured(2).startsWith("libstdc++.so")) << m.captured(2).toStdString();
}

TEST(RunApplication, WindowThatCannotBeMadeShowsTheLastResortBoxAndEndsWith1) {
  TBoxWatcher boxes;
  // Stays -1 if no box ever opens, so the 0 expected below also proves that the callback ran.
  int visibleWindowsAtBox = -1;
  boxes.onNewBox = [&](QMessageBox& box) {
    visibleWindowsAtBox = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &box && top->isVisible()) ++visibleWindowsAtBox;
    }
  };
  QPointer<QWidget> made;

  // The return type is spelled out because the body only throws; left to deduction it would be
  // void. Unwinding destroys the window, which clears the QPointer set just before.
  const int exitCode = RunApplication(*qApp, [&]() -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<QWidget>();
    made = window.get();
    throw EOleException("Class not registered");
  });

  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(boxes.Seen.size(), 1u);
  const TBoxSeen& box = boxes.Seen[0];
  EXPECT_EQ(box.Title, "Application Error");
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.Modality, Qt::ApplicationModal);
  EXPECT_TRUE(box.Text.startsWith("Exception EOleException in module window_tests at "))
      << box.Text.toStdString();
  // The box's lines end in a bare \n, where the text matched by kText has \r\n.
  EXPECT_TRUE(box.Text.endsWith(".\nClass not registered.\n")) << box.Text.toStdString();
  EXPECT_EQ(visibleWindowsAtBox, 0);
  EXPECT_TRUE(made.isNull()) << "the half-made window is gone";
}

TEST(RunApplication, ShowsTheWindowAndRunsUntilItCloses) {
  TBoxWatcher boxes;
  bool shown = false;
  const int exitCode = RunApplication(*qApp, [&] {
    auto window = std::make_unique<QWidget>();
    QWidget* w = window.get();
    // Fires only once the event loop runs, so it sees the window as the running program has it.
    // Closing this last window then ends the loop with 0.
    QTimer::singleShot(0, w, [w, &shown] {
      shown = w->isVisible();
      w->close();
    });
    return window;
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(boxes.Seen.empty());
}

}  // namespace
