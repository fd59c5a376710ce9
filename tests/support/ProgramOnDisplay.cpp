/*
 * Drives a program on a private X server through command-line tools and judges it by their output
 * and by screenshots. The display object starts the server and runs each tool with DISPLAY naming
 * it. The program object finds the window's id once, in Start, and later clicks and queries pass
 * that id, so Start has to succeed first. The fixture turns failed steps into test failures.
 */
#include "ProgramOnDisplay.h"

#include <QColor>
#include <QElapsedTimer>

#include "FormPlaces.h"
#include "Programs.h"

namespace {

// How long the window may take to show, in whole seconds for `timeout`.
constexpr int kShowBoundS = kPumpBoundMs / 1000;

}  // namespace

TVirtualDisplay::TVirtualDisplay(QSize size) {
  // Its warnings (keyboard maps and the like) say nothing about the program.
  xvfb_.setStandardErrorFile(QProcess::nullDevice());
  // -noreset: the server would otherwise reset, and refuse connections for a
  // moment, each time its last client leaves, as between two runs of the
  // program.
  if (!xvfb_.Start(
          QStringLiteral("Xvfb"),
          {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")})) {
    return;
  }
  // Xvfb writes the number it chose to descriptor 1, its standard output, once it is ready, so
  // reading the line is also the wait for the server. A line of 99 gives the name :99.
  const QString number = xvfb_.FirstLine();
  if (!number.isEmpty()) name_ = QLatin1Char(':') + number;
}

QProcessEnvironment TVirtualDisplay::Environment() const {
  QProcessEnvironment env = ChildEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name_);
  return env;
}

// An empty string means the tool succeeded and printed nothing; no value means it did not start,
// did not end in time or ended with another code.
std::optional<QString> TVirtualDisplay::RunTool(const QString& program,
                                                const QStringList& arguments,
                                                bool oneIsNone) const {
  TChildProcess tool;
  tool.setProcessEnvironment(Environment());
  if (!tool.Start(program, arguments) || !tool.WaitForEnd()) return std::nullopt;
  // Has to come before the check for 0, which would turn a search without matches into a failure.
  if (oneIsNone && tool.ExitedWith(1)) return QString();
  if (!tool.ExitedWith(0)) return std::nullopt;
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QImage TVirtualDisplay::Screenshot(const QString& file) const {
  // Tests for a value, not for text: import prints nothing when it succeeds.
  if (!RunTool(QStringLiteral("import"),
               {QStringLiteral("-display"), name_, QStringLiteral("-window"),
                QStringLiteral("root"), file})) {
    return {};
  }
  // One pixel format without alpha, whatever the file was saved in.
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool TProgramOnDisplay::Start(const QString& device, const QString& logFile, const QString& program,
                              const QStringList& arguments) {
  QProcessEnvironment env = display_.Environment();
  env.insert(QStringLiteral("SATWATCHER_COM4"), device);
  process_.setProcessEnvironment(env);
  if (logFile.isEmpty()) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
  } else {
    // Merged, so that errors land in the log as well; appending keeps what earlier runs wrote
    // there.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(logFile, QIODevice::Append);
  }
  if (!process_.Start(program.isEmpty() ? SatwatcherProgram() : program, arguments)) return false;

  // With --sync the search blocks until a window matches, so timeout bounds it, at 60000 / 1000 =
  // 60 seconds.
  const std::optional<QString> found = display_.RunTool(
      QStringLiteral("timeout"),
      {QString::number(kShowBoundS), QStringLiteral("xdotool"), QStringLiteral("search"),
       QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
       // Also "Satwatcher — 任何接收器 …", the reading for any receiver.
       QStringLiteral("^Satwatcher($| )")});
  // The search prints one id per line and the first is kept; a failed search leaves the id empty,
  // which is the false result below.
  window_ = found ? found->section(QLatin1Char('\n'), 0, 0) : QString();
  return !window_.isEmpty();
}

bool TProgramOnDisplay::Click(QPoint at) const {
  // With --window the pointer moves relative to the window's corner, so places from the form need
  // no conversion. The click follows in the same run, at the spot just reached.
  return display_
      .RunTool(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("1")})
      .has_value();
}

QPoint TProgramOnDisplay::WindowPlace() const {
  const QString shell =
      display_
          .RunTool(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window_})
          .value_or(QString());
  // Stays at (0, 0) when the tool fails, since there are then no lines to read.
  QPoint place;
  for (const QString& line : shell.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("X="))) place.setX(line.mid(2).toInt());
    if (line.startsWith(QLatin1String("Y="))) place.setY(line.mid(2).toInt());
  }
  return place;
}

QString TProgramOnDisplay::Title() const {
  return display_.RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window_})
      .value_or(QString());
}

QStringList TProgramOnDisplay::Boxes() const {
  const std::optional<QString> found =
      display_.RunTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^satwatcher$")},
                       true);
  // Marks the test as failed but lets it go on, with an empty list.
  EXPECT_TRUE(found) << "xdotool search failed";
  QStringList boxes = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
  boxes.removeAll(window_);
  return boxes;
}

bool TProgramOnDisplay::Dismiss(const QString& box) const {
  // Waits for the focus to arrive before sending the key, or Return could go to another window.
  return display_
      .RunTool(QStringLiteral("timeout"),
               {QStringLiteral("10"), QStringLiteral("xdotool"), QStringLiteral("windowfocus"),
                QStringLiteral("--sync"), box, QStringLiteral("key"), QStringLiteral("Return")})
      .has_value();
}

int CountPixels(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& match) {
  int count = 0;
  // QRect's bottom and right are the last row and column inside it, hence <=: top 10 and height 5
  // cover rows 10 to 14. An empty rectangle counts 0.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (match(shot.pixelColor(x, y))) ++count;
    }
  }
  return count;
}

// Greys have equal channels and fail the margin. Green (0, 128, 0) blended half and half with grey
// 240 is (120, 184, 120), which leads by 64 and passes.
bool IsGreenish(QColor c) { return c.green() - c.red() > 30 && c.green() - c.blue() > 30; }

bool IsReddish(QColor c) { return c.red() - c.green() > 30 && c.red() - c.blue() > 30; }

void ProgramOnDisplay::SetUp() {
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start: run tools/install-deps";
}

void ProgramOnDisplay::Start(const QString& device, const QStringList& arguments) {
  ASSERT_TRUE(program.Start(device, {}, {}, arguments)) << "the window never showed";
}

void ProgramOnDisplay::Press(const QString& button) {
  ASSERT_TRUE(program.Click(ButtonCentre(button)))
      << "xdotool could not click " << button.toStdString();
}

int ProgramOnDisplay::ControlPixels(const QString& control, const QString& file,
                                    const std::function<bool(QColor)>& match) {
  const QImage shot = display.Screenshot(file);
  EXPECT_FALSE(shot.isNull()) << "no screenshot";
  // The form's place is relative to the window, the shot covers the screen: a control at (10, 20)
  // in a window at (100, 50) is counted at (110, 70).
  return CountPixels(shot, FormPlace(control).translated(program.WindowPlace()), match);
}

void ProgramOnDisplay::Leave() {
  TChildProcess& process = program.Process();
  ASSERT_EQ(process.state(), QProcess::Running) << "the program died";
  // A failed assertion inside Press only leaves Press; this wrapper ends Leave too, instead of
  // waiting for an exit nobody asked for.
  ASSERT_NO_FATAL_FAILURE(Press(QStringLiteral("Button3")));
  ASSERT_TRUE(process.WaitForEnd()) << "離開 did not end the program; boxes on the screen: "
                                    << program.Boxes().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}
