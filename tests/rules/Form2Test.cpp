// TForm2's handlers, written once for both front ends, over a front end that
// notes what they ask of it and a serial device kept in memory: FormCreate,
// what one tick writes and in which order, the three buttons, the error
// display's reports of a receiver that goes away, and the reading for
// receivers of any kind.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FakeSerialDevice.h"
#include "ManualClock.h"
#include "ScopedVariable.h"
#include "Settle.h"
#include "Unit2.h"

namespace {

using TNotes = std::vector<std::string>;

// A front end that notes each thing the handlers ask of it, as
// "Label9 := 08", "Label11 in 0,128,0", "Timer1 on", "close", "box: text" or
// "title: text". Its error display's box runs `WhileBoxOpen`, if set, as
// the message loop runs ticks under an open box, then is dismissed. Work
// handed to the window's thread waits for RunWindowWork.
class TNotingForm final : public TForm2 {
 public:
  explicit TNotingForm(std::unique_ptr<TFakeSerialDevice> device, TReadingOptions options = {},
                       std::shared_ptr<TClock> clock = SystemClock())
      : TForm2(std::move(device), std::move(options), std::move(clock)) {}
  ~TNotingForm() override { Quiet(); }

  void RunWindowWork() {
    std::vector<std::function<void()>> work;
    {
      const std::lock_guard held(workLock_);
      work.swap(work_);
    }
    for (const auto& each : work) each();
  }

  // As a front end makes the window: Timer1 enabled as the form stores it,
  // then FormCreate.
  void Create() {
    timer1_ = true;
    Dispatch([this] { FormCreate(); });
  }

  TFakeSerialDevice& Device() { return static_cast<TFakeSerialDevice&>(MSComm1.SerialDevice()); }

  // One tick, as Timer1 calls it.
  void Tick() {
    Dispatch([this] { Timer1Timer(); });
  }

  // What was noted since the last call, forgotten.
  TNotes Take() { return std::exchange(notes_, {}); }

  bool Polling() const { return timer1_; }

  std::function<void()> WhileBoxOpen;
  // Each sky panel shown, in order.
  std::vector<TSkyView> Skies;

 protected:
  void ShowText(std::string_view control, std::string_view text, TText kind) override {
    notes_.push_back(std::string(control) + " := " + std::string(text) +
                     (kind == TText::Own ? " (own)" : ""));
  }
  void SetTextColor(std::string_view control, const TColor& colour) override {
    notes_.push_back(std::string(control) + " in " + std::to_string(colour.Red) + "," +
                     std::to_string(colour.Green) + "," + std::to_string(colour.Blue));
  }
  bool Timer1Enabled() const override { return timer1_; }
  void SetTimer1Enabled(bool enabled) override {
    timer1_ = enabled;
    notes_.push_back(enabled ? "Timer1 on" : "Timer1 off");
  }
  void CloseWindow() override { notes_.push_back("close"); }
  void ShowErrorBox(const std::string& text, TText kind) override {
    notes_.push_back("box: " + text + (kind == TText::Own ? "" : " (received)"));
    if (const std::function<void()> underTheBox = std::exchange(WhileBoxOpen, {})) underTheBox();
  }
  void ShowReadingInTitle(std::string_view reading) override {
    notes_.push_back("title: Satwatcher — " + std::string(reading));
  }
  void CallOnWindowThread(std::function<void()> work) override {
    const std::lock_guard held(workLock_);
    work_.push_back(std::move(work));
  }
  void ShowSky(const TSkyView& view) override { Skies.push_back(view); }

 private:
  TNotes notes_;
  bool timer1_ = false;
  std::mutex workLock_;
  std::vector<std::function<void()>> work_;
};

constexpr const char* kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
constexpr const char* kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";
constexpr const char* kRmcBadDate =
    "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n";

// The window made on port 4, named "gps", with polling off.
class Form2Test : public testing::Test {
 protected:
  void SetUp() override {
    form.Create();
    form.Take();
  }

  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  TNotingForm form{std::make_unique<TFakeSerialDevice>()};
};

// --- FormCreate ---------------------------------------------------------------

TEST(Form2Create, SetsUpThePortThenSwitchesPollingOff) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  TNotingForm form(std::make_unique<TFakeSerialDevice>());
  form.Create();
  EXPECT_EQ(form.Take(), TNotes{"Timer1 off"});
  EXPECT_EQ(form.MSComm1.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(form.MSComm1.Settings(), "600,n,8,1");
  EXPECT_EQ(form.Device().Calls(), (TFakeSerialDevice::TCalls{"Open gps at 600,n,8,1", "Discard"}));
}

// The failure is shown after polling is off, so that no tick runs while its
// report is open, and the window opens all the same.
TEST(Form2Create, ShowsASetUpFailureOnlyOncePollingIsOff) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  auto device = std::make_unique<TFakeSerialDevice>();
  device->OpenMissing = true;
  TNotingForm form(std::move(device));
  form.Create();
  EXPECT_EQ(form.Take(), (TNotes{"Timer1 off",
                                 "box: Cannot open port 4: <gps>, named by SATWATCHER_COM4, does "
                                 "not exist. Check that the receiver is plugged in."}));
  EXPECT_EQ(form.MSComm1.PortOpen(), VARIANT_FALSE);

  // Polling all the same: each tick says the port is not open, and changes
  // nothing else.
  form.Button1Click();
  form.Take();
  form.Tick();
  EXPECT_EQ(form.Take(), TNotes{"box: Port 4 is not open: ReceivedData needs an open port."});
  EXPECT_TRUE(form.Polling());
}

// --- One tick -----------------------------------------------------------------

struct TTickRow {
  const char* Name;
  std::string Received;
  TNotes Written;  // in order, boxes included
};

class Tick : public Form2Test, public testing::WithParamInterface<TTickRow> {};

TEST_P(Tick, WritesWhatTheDecodeSaysInItsOrder) {
  form.Device().Line = GetParam().Received;
  form.Tick();
  EXPECT_EQ(form.Take(), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, Tick,
    testing::Values(
        // A read of nothing empties the memo and ends the tick.
        TTickRow{"Nothing", "", {"Memo1 := "}},
        TTickRow{"GgaThenRmc",
                 std::string(kGga) + kRmc,
                 {"Memo1 := " + std::string(kGga) + kRmc, "Label11 in 0,128,0",
                  "Label11 := 已定位 (own)", "Label9 := 08", "Edit2 := 2503.1",
                  "Label7 := 北半球 東半球 (own)", "Edit1 := 12134.5",
                  "Label5 := 2024/05/12 11:30:00", "Label3 := 120524,,,A*5B\r\n"}},
        TTickRow{"NoFixIsRed",
                 "$GPGGA,033000.00,2503.1,N,12134.5,E,2,11,1.0,50.0,M,15.0,M,,*52\r\n",
                 {"Memo1 := $GPGGA,033000.00,2503.1,N,12134.5,E,2,11,1.0,50.0,M,15.0,M,,*52\r\n",
                  "Label11 in 255,0,0", "Label11 := 尚未定位 (own)", "Label9 := 11", "Label3 := "}},
        TTickRow{"NeitherSentence",
                 "noise\r\n$GPXXX,1\r\n",
                 {"Memo1 := noise\r\n$GPXXX,1\r\n", "Label3 := $GPXXX,1\r\n"}},
        // The readings before the date stay written; the box comes after
        // them, and the local time and remainder keep what they showed.
        TTickRow{"DateThatDoesNotRead",
                 std::string(kGga) + kRmcBadDate,
                 {"Memo1 := " + std::string(kGga) + kRmcBadDate, "Label11 in 0,128,0",
                  "Label11 := 已定位 (own)", "Label9 := 08", "Edit2 := 2503.1",
                  "Label7 := 北半球 東半球 (own)", "Edit1 := 12134.5",
                  "box: '2023/02/29 03:30:00' is not a valid date and time. (received)"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Form2Test, AReadThatFailsChangesNothingOnTheWindow) {
  form.Device().FailReopens("gps is not there");
  form.Device().GoAway("the device hung up");
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"box: Lost the receiver on port 4 (<gps>): the device hung up. "
                                 "It is opened again by itself when it comes back."}));
}

// --- The buttons --------------------------------------------------------------

TEST_F(Form2Test, ReceiveEmptiesTheEditsThenPolls) {
  form.Button1Click();
  EXPECT_EQ(form.Take(), (TNotes{"Edit1 :=  (own)", "Edit2 :=  (own)", "Timer1 on"}));
  // Again while polling: the edits are emptied, the running interval is not
  // restarted.
  form.Button1Click();
  EXPECT_EQ(form.Take(), (TNotes{"Edit1 :=  (own)", "Edit2 :=  (own)"}));
}

TEST_F(Form2Test, StopReceivingStopsPollingAndLeavesThePortOpen) {
  form.Button1Click();
  form.Take();
  form.Button2Click();
  EXPECT_EQ(form.Take(), TNotes{"Timer1 off"});
  EXPECT_EQ(form.MSComm1.PortOpen(), VARIANT_TRUE);
  // What arrives meanwhile is there at the first tick after "接收".
  form.Device().Line = "$GPGSV,kept\r\n";
  form.Button1Click();
  form.Tick();
  EXPECT_EQ(form.Take()[3], "Memo1 := $GPGSV,kept\r\n");
}

TEST_F(Form2Test, LeaveClosesTheWindow) {
  form.Button3Click();
  EXPECT_EQ(form.Take(), TNotes{"close"});
}

// --- A receiver that goes away --------------------------------------------------

// The receiver goes away and comes back while a report of a date that does
// not read is open: the ticks under that box fail unseen, and the loss is
// told at the first tick after it, though the receiver is back by then.
TEST_F(Form2Test, ALossBehindAnOpenBoxIsToldOnceTheBoxIsDismissed) {
  form.Device().Line = std::string(kGga) + kRmcBadDate;
  form.WhileBoxOpen = [&] {
    form.Device().GoAway("the device hung up");
    form.Tick();
    Settle(form.MSComm1);
    form.Device().Arriving = "$GPGSV,back\r\n";
    form.Tick();
  };
  form.Tick();
  TNotes notes = form.Take();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "box: '2023/02/29 03:30:00' is not a valid date and time. (received)")
      << "no box over the open one";

  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"box: Lost the receiver on port 4 (<gps>): the device hung up. "
                                 "It has been opened again."}));
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := $GPGSV,back\r\n", "Label3 := "}));
}

const std::string kLost =
    "Lost the receiver on port 4 (<gps>): the device hung up. It is opened again by itself when "
    "it comes back.";

// While the device is slow to open again, ticks and clicks go on: no handler
// waits for it.
TEST_F(Form2Test, ADeviceSlowToOpenAgainHoldsNoHandlerUp) {
  form.Device().HoldReopens();
  form.Device().GoAway("the device hung up");
  form.Button1Click();
  form.Tick();
  form.Tick();
  form.Button2Click();
  EXPECT_EQ(form.Take(),
            (TNotes{"Edit1 :=  (own)", "Edit2 :=  (own)", "Timer1 on", "box: " + kLost,
                    "box: The receiver on port 4 is still away: <gps> is still being opened.",
                    "Timer1 off"}));
  EXPECT_TRUE(form.MSComm1.Reopening());
  form.Device().ReleaseReopens();
  Settle(form.MSComm1);
  form.Device().Arriving = "$GPGSV,back\r\n";
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := $GPGSV,back\r\n", "Label3 := "}));
}

// --- The reading for receivers of any kind -------------------------------------

TReadingOptions AnyReceiver(std::int32_t speed = 0) {
  TReadingOptions options;
  options.AnyReceiver = true;
  options.Speed = speed;
  return options;
}

constexpr const char* kGnGga =
    "$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n";
constexpr const char* kGnRmc = "$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\r\n";

TEST(Form2AnyReceiver, FindsTheLineSpeedAndSaysItInTheTitle) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  const auto clock = std::make_shared<TManualClock>();
  auto device =
      std::make_unique<TFakeSerialDevice>(std::make_shared<TFakeSerialDevice::TCalls>(), clock);
  TFakeSerialDevice& line = *device;
  line.ReceiverSpeed = 9600;
  TNotingForm form(std::move(device), AnyReceiver(), clock);
  form.Create();
  EXPECT_EQ(form.Take(), (TNotes{"title: Satwatcher — 任何接收器 偵測速度中…", "Timer1 off"}));
  EXPECT_EQ(form.MSComm1.InBufferSize(), 23040);

  for (int look = 0; look < 100 && !form.MSComm1.LineSpeed(); ++look) {
    line.Put(std::string(kGnRmc) + kGnGga);
    const int sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    clock->WaitForSleep(sleeps, [&] { return form.MSComm1.LineSpeed().has_value(); });
  }
  form.RunWindowWork();
  EXPECT_EQ(form.Take().back(), "title: Satwatcher — 任何接收器 9600");

  // The search found it by sentences that "接收" shows at once, before the
  // first tick.
  form.Button1Click();
  const TNotes notes = form.Take();
  ASSERT_EQ(notes.size(), 12u);
  EXPECT_EQ(notes[2], "Timer1 on");
  EXPECT_EQ(notes[4], "Label11 in 0,128,0");
  EXPECT_EQ(notes[5], "Label11 := 已定位 (own)");
  EXPECT_EQ(notes[10], "Label5 := 2024/05/12 11:30:00");
}

// At a speed given, the reading joins reads, reads whole sentences of any
// talker in any order, and brings no box for what the receiver sends.
class Form2AnyReceiverAt4800 : public testing::Test {
 protected:
  void SetUp() override {
    form.Create();
    form.Take();
    ASSERT_TRUE(clock->WaitForSleep(0));
  }

  // The receiver sends `bytes`, which the serial control's thread reads.
  void Arrive(const std::string& bytes) {
    form.Device().Put(bytes);
    const int sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(clock->WaitForSleep(sleeps));
  }

  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::shared_ptr<TManualClock> clock = std::make_shared<TManualClock>();
  TNotingForm form{
      std::make_unique<TFakeSerialDevice>(std::make_shared<TFakeSerialDevice::TCalls>(), clock),
      AnyReceiver(4800), clock};
};

TEST_F(Form2AnyReceiverAt4800, OpensAtTheSpeedGivenAndNamesItInTheTitle) {
  TScopedVariable com4again("SATWATCHER_COM4", "gps");
  TNotingForm other(std::make_unique<TFakeSerialDevice>(), AnyReceiver(4800));
  other.Create();
  EXPECT_EQ(other.Take(), (TNotes{"title: Satwatcher — 任何接收器 4800", "Timer1 off"}));
  EXPECT_EQ(other.Device().Calls().front(), "Open gps at 4800,n,8,1");
  EXPECT_FALSE(other.MSComm1.FindSpeed());
}

TEST_F(Form2AnyReceiverAt4800, ASentenceCutAcrossTwoReadsIsJoined) {
  const std::string rmc = kGnRmc;
  Arrive("$GPGSV,1,1\r\n" + rmc.substr(0, 30));
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := $GPGSV,1,1\r\n" + rmc.substr(0, 30),
                                 "Label3 := $GPGSV,1,1\r\n" + rmc.substr(0, 30)}));
  Arrive(rmc.substr(30) + kGnGga);
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := " + rmc.substr(30) + kGnGga, "Label11 in 0,128,0",
                                 "Label11 := 已定位 (own)", "Label9 := 08", "Edit2 := 2503.1",
                                 "Label7 := 北半球 東半球 (own)", "Edit1 := 12134.5",
                                 "Label5 := 2024/05/12 11:30:00", "Label3 := "}));
}

TEST_F(Form2AnyReceiverAt4800, ADateThatDoesNotReadBringsNoBox) {
  // 29 February 2023 does not exist.
  Arrive("$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*4D\r\n");
  form.Tick();
  const TNotes notes = form.Take();
  for (const std::string& note : notes) EXPECT_EQ(note.rfind("box:", 0), std::string::npos);
  EXPECT_EQ(notes,
            (TNotes{"Memo1 := $GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*4D\r\n",
                    "Edit2 := 2503.1", "Label7 := 北半球 東半球 (own)", "Edit1 := 12134.5",
                    "Label3 := "}));
}

// 首次定位 counts the ticks from 接收 while no fix has come, from 0 again at
// each 接收 that turns polling on, and keeps its figure once the fix came.
TEST_F(Form2AnyReceiverAt4800, FirstFixCountsTheSecondsFromReceive) {
  const auto firstFix = [&] { return form.Skies.empty() ? "none" : form.Skies.back().Values[5]; };
  const std::string noFix = "$GNGGA,033000.00,,,,,0,00,,,M,,M,,*56\r\n";
  Arrive(noFix);
  form.Button1Click();
  EXPECT_EQ(firstFix(), "搜尋中 0 秒");
  form.Tick();
  form.Tick();
  EXPECT_EQ(firstFix(), "搜尋中 2 秒");
  form.Button1Click();  // already polling: the count goes on
  form.Tick();
  EXPECT_EQ(firstFix(), "搜尋中 3 秒");

  form.Button2Click();
  form.Button1Click();
  EXPECT_EQ(firstFix(), "搜尋中 0 秒");
  form.Tick();
  Arrive(kGnGga);
  form.Tick();
  EXPECT_EQ(firstFix(), "2 秒");
  form.Tick();
  Arrive(noFix);
  form.Tick();
  form.Button2Click();
  form.Button1Click();
  EXPECT_EQ(firstFix(), "2 秒");
  // Every tick showed the panel, and 接收 once more when it turned polling on.
  EXPECT_EQ(form.Skies.size(), 10U);
}

// 接收 shows at once what the line's thread holds, the sky panel with it.
TEST_F(Form2AnyReceiverAt4800, ReceiveShowsAtOnceWhatTheLineHolds) {
  const std::string gsv = "$GPGSV,1,1,01,07,45,180,40*43\r\n";
  const std::string gsa = "$GPGSA,A,3,07,,,,,,,,,,,,1.9,1.0,1.6*3B\r\n";
  Arrive(gsv + gsa + kGnGga);
  form.Button1Click();
  EXPECT_EQ(form.Take(), (TNotes{"Edit1 :=  (own)", "Edit2 :=  (own)", "Timer1 on",
                                 "Memo1 := " + gsv + gsa + kGnGga, "Label11 in 0,128,0",
                                 "Label11 := 已定位 (own)", "Label9 := 08", "Label3 := "}));
  ASSERT_EQ(form.Skies.size(), 1U);
  const TSkyView& sky = form.Skies.back();
  EXPECT_EQ(sky.Values,
            (std::array<std::string, 7>{"50.0 公尺", "", "", "3D", "P 1.9  H 1.0  V 1.6", "0 秒",
                                        "1 顆，使用 1 顆"}));
  ASSERT_EQ(sky.Rows.size(), 1U);
  EXPECT_EQ(sky.Rows[0].Cells,
            (std::array<std::string, 7>{"GPS", "07", "", "45", "180", "40", "✓"}));

  // The ticks follow; one that reads nothing still shows the panel.
  form.Tick();
  EXPECT_EQ(form.Take(), TNotes{"Memo1 := "});
  EXPECT_EQ(form.Skies.size(), 2U);
}

// While polling, until the first reading shows, each whole sentence the
// line's thread takes is read as it comes, not a tick later; from then on the
// ticks read, also after another 接收.
TEST_F(Form2AnyReceiverAt4800, UntilAReadingShowsEachSentenceIsReadAsItComes) {
  form.Button1Click();
  form.Take();
  const std::string gsv = "$GPGSV,1,1,01,07,45,180,40*43\r\n";
  Arrive(gsv);
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := " + gsv, "Label3 := "})) << "a sky is no reading";

  const std::string rmc = kGnRmc;
  Arrive(rmc.substr(0, 30));
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), TNotes{}) << "half a sentence waits";
  Arrive(rmc.substr(30));
  form.RunWindowWork();
  EXPECT_EQ(form.Take(),
            (TNotes{"Memo1 := " + rmc, "Edit2 := 2503.1", "Label7 := 北半球 東半球 (own)",
                    "Edit1 := 12134.5", "Label5 := 2024/05/12 11:30:00", "Label3 := "}));

  Arrive(kGnGga);
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), TNotes{}) << "a reading showed: the tick reads it";
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := " + std::string(kGnGga), "Label11 in 0,128,0",
                                 "Label11 := 已定位 (own)", "Label9 := 08", "Label3 := "}));
  // Only the ticks and 接收 counted the seconds to the first fix.
  EXPECT_EQ(form.Skies.back().Values[5], "1 秒");

  form.Button2Click();
  form.Button1Click();
  form.Take();
  Arrive(kGnRmc);
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), TNotes{}) << "the first reading showed before this 接收";
  form.Tick();
  EXPECT_EQ(form.Take().front(), "Memo1 := " + std::string(kGnRmc));
}

// A sentence awaited is not read once polling went off, nor when a tick
// took it first, which would leave Memo1 empty.
TEST_F(Form2AnyReceiverAt4800, ASentenceAwaitedIsLeftToTheTicks) {
  const std::string gsv = "$GPGSV,1,1,01,07,45,180,40*43\r\n";
  form.Button1Click();
  form.Button2Click();
  form.Take();
  Arrive(gsv);
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), TNotes{}) << "polling is off";

  form.Button1Click();
  form.Take();
  Arrive(gsv);
  form.Tick();
  EXPECT_EQ(form.Take().front(), "Memo1 := " + gsv);
  form.RunWindowWork();
  EXPECT_EQ(form.Take(), TNotes{}) << "the tick read it first";
  Arrive(kGnRmc);
  form.RunWindowWork();
  EXPECT_EQ(form.Take().back(), "Label3 := ") << "the next sentence is read as it comes";
}

TEST_F(Form2Test, TheDefaultReadingShowsNoSkyAndReceiveWaitsForTheTick) {
  form.Device().Line = std::string(kGga) + kRmc;
  form.Button1Click();
  EXPECT_EQ(form.Take(), (TNotes{"Edit1 :=  (own)", "Edit2 :=  (own)", "Timer1 on"}));
  form.Tick();
  EXPECT_TRUE(form.Skies.empty());
}

TEST_F(Form2AnyReceiverAt4800, TheMemoLeavesNulBytesOut) {
  Arrive(std::string("ab\0cd\r\n", 7));
  form.Tick();
  EXPECT_EQ(form.Take(), (TNotes{"Memo1 := abcd\r\n", "Label3 := abcd\r\n"}));
}

// The default reading at a speed given, and a device named on the command
// line in place of the variable's.
TEST(Form2Options, TheDefaultReadingAtASpeedGivenOnADeviceGiven) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  TNotingForm form(std::make_unique<TFakeSerialDevice>(),
                   {.Speed = 9600, .Port = "usb", .Source = {}, .Record = {}});
  form.Create();
  EXPECT_EQ(form.Take(), TNotes{"Timer1 off"}) << "the title stays the form's";
  EXPECT_EQ(form.Device().Calls().front(), "Open usb at 9600,n,8,1");
}

}  // namespace

struct TTitleRow {
  const char* Name;
  std::string_view Caption;
  std::string_view Reading;
  std::string Title;
};

class ReadingTitleOf : public testing::TestWithParam<TTitleRow> {};

// The caption and the reading stay as they are, bytes and all, either side
// of one em dash between two spaces.
TEST_P(ReadingTitleOf, PutsTheReadingAfterTheCaption) {
  EXPECT_EQ(ReadingTitle(GetParam().Caption, GetParam().Reading), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ReadingTitleOf,
    testing::Values(TTitleRow{"AnyReceiverOnGpsd", "Satwatcher", "任何接收器 gpsd localhost:2947",
                              "Satwatcher \xE2\x80\x94 任何接收器 gpsd localhost:2947"},
                    TTitleRow{"ReplayAtItsEnd", "Satwatcher", "重播 drive.nmea (結束)",
                              "Satwatcher \xE2\x80\x94 重播 drive.nmea (結束)"},
                    TTitleRow{"SpeedBeingFound", "衛星", "任何接收器 偵測速度中…",
                              "衛星 \xE2\x80\x94 任何接收器 偵測速度中…"},
                    TTitleRow{"NulInAFileName", "Satwatcher", std::string_view("重播 a\0b", 10),
                              std::string("Satwatcher \xE2\x80\x94 重播 a\0b", 25)}),
    [](const auto& info) { return std::string(info.param.Name); });
