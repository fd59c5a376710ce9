// A tick in the window as the program shows it, in each reading: Qt's
// drawing threads are never woken, also when the memo's tall scroll bar is
// redrawn, and a tick that brings what is already shown repaints neither
// the window behind the controls nor a control that looks the same.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EventPump.h"
#include "FormFixture.h"
#include "NmeaSentence.h"
#include "Paints.h"
#include "ProcFigures.h"
#include "ReceiverSentences.h"
#include "SkyPanel.h"

namespace {

// The context switches of each of this process's threads that Qt's thread
// pool runs ("Thread (pooled)"), by thread id.
std::map<std::string, long> PooledSwitches() {
  std::map<std::string, long> switches;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("Thread (pooled)", 0) != 0) continue;
    if (const std::optional<long> count = StatusSwitches(task.path())) {
      switches[task.path().filename().string()] = *count;
    }
  }
  return switches;
}

// How often the pool's threads were woken since `before`; a thread that
// was not there yet counts whole.
long WokenSince(const std::map<std::string, long>& before) {
  long woken = 0;
  for (const auto& [thread, count] : PooledSwitches()) {
    const auto was = before.find(thread);
    woken += count - (was == before.end() ? 0 : was->second);
  }
  return woken;
}

std::string Sentence(const std::string& body) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
  return "$" + body + tail;
}

// The pair, and `lines` more lines the decoder passes over: a read as tall
// as a receiver of today sends in a second, or taller.
std::string Second(int lines) {
  std::string text(kFixedGga);
  text += kValidRmc;
  for (int i = 0; i < lines; ++i) {
    text += "$GPTXT,01,01,02,line " + std::to_string(i) + " of the receiver's chatter\r\n";
  }
  return text;
}

// Eight GPS satellites in view, the first and the last a little stronger
// at each `tick` and the first moving east: a dot, the labels' places and
// bars far apart redrawn at every tick in the window for any receiver.
std::string Sky(int tick) {
  std::string text;
  for (int part = 1; part <= 2; ++part) {
    std::string gsv = "GPGSV,2," + std::to_string(part) + ",08";
    for (int i = 0; i < 4; ++i) {
      const int satellite = (part - 1) * 4 + i;
      const bool moving = satellite == 0 || satellite == 7;
      const int snr = 20 + 3 * satellite + (moving ? tick % 20 : 0);
      const int azimuth = 40 * satellite + (satellite == 0 ? 5 * tick : 0);
      gsv += "," + std::to_string(satellite + 2) + "," + std::to_string(15 + 8 * satellite) + "," +
             std::to_string(azimuth % 360) + "," + std::to_string(snr);
    }
    text += Sentence(gsv);
  }
  return text;
}

struct TTickCase {
  const char* Name;
  TReadingOptions Options;
};

void PrintTo(const TTickCase& c, std::ostream* os) { *os << c.Name; }

class QuietTick : public ::testing::TestWithParam<TTickCase> {
 protected:
  QuietTick() : line_(true, GetParam().Options) {}

  void SetUp() override {
    ASSERT_TRUE(line_.boxes.Seen.empty()) << line_.boxes.Seen.front().Text.toStdString();
    line_.form->show();
    ASSERT_TRUE(PumpUntil([&] { return line_.form->isVisible(); }));
    // Away from Edit1, whose caret would blink through the ticks.
    line_.form->Button1->setFocus();
    Paint();
  }

  // A tick with `text` on the line, and the repaint that follows it.
  void TickWith(const std::string& text) {
    ASSERT_TRUE(line_.Receive(text));
    line_.Tick();
    Paint();
  }

  static void Paint() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }

  TForm2Window& Form() { return *line_.form; }

 private:
  TFormOnLine line_;
};

TEST_P(QuietTick, TicksNeverWakeQtsDrawingThreads) {
  // Reads of different heights, within the 1024 bytes the default reading
  // keeps: the memo's scroll bar, 152 pixels tall, is redrawn at each.
  const std::vector<std::string> seconds{Second(3), Second(15), Second(8), Second(12)};
  TickWith(seconds.front());
  const TPaints scrollBarPaints(*Form().Memo1->verticalScrollBar());
  const std::map<std::string, long> before = PooledSwitches();
  // The default reading keeps 1024 bytes and shows no sky.
  const bool sky = GetParam().Options.AnyReceiver;
  std::optional<TPaints> plotPaints;
  std::optional<TPaints> barPaints;
  if (sky) {
    plotPaints.emplace(*Form().SkyPanel->Plot);
    barPaints.emplace(*Form().SkyPanel->Bars);
  }
  for (int tick = 0; tick < 8; ++tick) {
    TickWith(seconds[static_cast<std::size_t>(tick) % 4] + (sky ? Sky(tick + 1) : ""));
  }
  EXPECT_GE(scrollBarPaints.Count, 4);
  if (sky) {
    EXPECT_GE(plotPaints->Count, 4);
    EXPECT_GE(barPaints->Count, 4);
  }
  EXPECT_EQ(WokenSince(before), 0);
  EXPECT_TRUE(Form().Label11->text().contains(QStringLiteral("已定位")));
}

TEST_P(QuietTick, ATickThatBringsWhatIsShownRepaintsNoReadingThatLooksTheSame) {
  const std::string second = Second(15);
  for (int tick = 0; tick < 3; ++tick) TickWith(second);
  std::vector<std::pair<std::string, QWidget*>> same{{"Edit1", Form().Edit1},
                                                     {"Edit2", Form().Edit2}};
  for (QLabel* label :
       {Form().Label3, Form().Label5, Form().Label7, Form().Label9, Form().Label11}) {
    same.emplace_back(label->objectName().toStdString(), label);
  }
  std::vector<std::unique_ptr<TPaints>> paints;
  for (const auto& control : same) {
    paints.push_back(std::make_unique<TPaints>(*control.second));
  }
  for (int tick = 0; tick < 3; ++tick) TickWith(second);
  for (std::size_t i = 0; i < same.size(); ++i) {
    EXPECT_EQ(paints[i]->Count, 0) << same[i].first << " was repainted";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, QuietTick,
    ::testing::Values(
        TTickCase{"Default", {}},
        TTickCase{"AnyReceiver",
                  {.AnyReceiver = true, .Speed = 9600, .Port = {}, .Source = {}, .Record = {}}}),
    [](const ::testing::TestParamInfo<TTickCase>& info) { return std::string(info.param.Name); });

}  // namespace
