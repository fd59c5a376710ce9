#include "Unit2.h"

#include <exception>
#include <utility>

#include "LocalTimeStamp.h"
#include "Readings.h"
#include "ReceivedTextDecoder.h"
#include "ReceiverPort.h"
#include "Report.h"

namespace {

// The source, recorded when a recording is asked for.
std::unique_ptr<TSerialDevice> Recorded(std::unique_ptr<TSerialDevice> device,
                                        const std::shared_ptr<TRecording>& recording) {
  if (!recording) return device;
  return std::make_unique<TRecordedDevice>(std::move(device), recording);
}

}  // namespace

TForm2::TForm2(std::unique_ptr<TSerialDevice> device, TReadingOptions options,
               std::shared_ptr<TClock> clock)
    : recording_(options.Record.empty() ? nullptr : std::make_shared<TRecording>()),
      MSComm1(Recorded(std::move(device), recording_), std::move(clock)),
      options_(std::move(options)),
      anyReceiver_(options_.AnyReceiver ? std::make_unique<TSentenceReader>() : nullptr) {
  if (!options_.Port.empty()) MSComm1.NameDevice(options_.Port, "--port");
}

TForm2::~TForm2() = default;

void TForm2::Quiet() {
  MSComm1.OnLineSpeed(nullptr);
  MSComm1.OnNextSentence(nullptr);
}

void TForm2::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowReport(std::current_exception(), [this](const TReport& report) {
      ShowErrorBox(report.Text, report.Received ? TText::Received : TText::Own);
    });
  }
}

std::string ReadingTitle(std::string_view caption, std::string_view reading) {
  std::string title(caption);
  title += " \u2014 ";
  title += reading;
  return title;
}

const std::array<TForm2::TButtonHandler, 3> TForm2::ButtonHandlers{{
    {"Button1", &TForm2::Button1Click},
    {"Button2", &TForm2::Button2Click},
    {"Button3", &TForm2::Button3Click},
}};

void TForm2::StartTimer1AsStored() { SetTimer1Enabled(true); }

void TForm2::FormCreate() {
  // Polling goes off however the set-up ends, and before a failure of it is
  // shown, so no tick runs while that report is open.
  struct TPollingOff {
    TForm2& Form;
    ~TPollingOff() { Form.SetTimer1Enabled(false); }
  } pollingOff{*this};
  // Before the source opens, so that nothing it brings goes unrecorded.
  if (recording_) Dispatch([this] { recording_->Open(options_.Record); });
  if (!anyReceiver_) {
    // A source in the port's place is named in the title however its
    // set-up ends.
    struct TNamed {
      TForm2& Form;
      ~TNamed() { Form.ShowLineSpeed(); }
    } named{*this};
    SetUpPort(MSComm1, options_.Speed != 0 ? options_.Speed : 600);
    return;
  }
  // A search for the line's speed ends on the serial control's thread.
  MSComm1.OnLineSpeed(
      [this] { CallOnWindowThread([this] { Dispatch([this] { ShowLineSpeed(); }); }); });
  try {
    SetUpAnyReceiverPort(MSComm1, options_.Speed);
  } catch (...) {
    ShowLineSpeed();
    throw;
  }
  ShowLineSpeed();
}

void TForm2::ShowLineSpeed() {
  std::string reading = anyReceiver_ ? "任何接收器" : "";
  // A source in the port's place is named whatever state it is in; the
  // serial port by the speed the line is at.
  if (const std::string source = MSComm1.Source(); !source.empty()) {
    reading += (reading.empty() ? "" : " ") + source;
  } else if (anyReceiver_ && MSComm1.PortOpen() != VARIANT_FALSE) {
    const std::optional<std::int32_t> speed = MSComm1.LineSpeed();
    reading += speed ? " " + std::to_string(*speed) : std::string(" 偵測速度中…");
  }
  // The default reading on the serial port leaves the title as the form has it.
  if (reading.empty() || reading == titled_) return;
  titled_ = reading;
  ShowReadingInTitle(reading);
}

void TForm2::Timer1Timer() {
  Poll();
  // A recording that failed is told after the tick's readings, and again
  // at the next tick while a box hid it.
  if (recording_) recording_->TellFailure();
}

void TForm2::Poll() {
  if (anyReceiver_) {
    // A second more of the search for the first fix.
    if (sky_.FirstFix.Seconds && !sky_.FirstFix.Fixed) ++*sky_.FirstFix.Seconds;
    ReadAnyReceiver();
    return;
  }
  const std::string received = ReadReceivedText(MSComm1);
  ShowLineSpeed();
  ShowText("Memo1", received, TText::Received);
  if (received.empty()) return;

  const TDisplayUpdate update = DecodeReceivedText(received);
  ShowReadings(update);
  // After the readings, which stay: a date that does not read leaves the
  // local time and the remainder as they were.
  if (update.Error) throw EConvertError(*update.Error);
}

void TForm2::ReadAnyReceiver() {
  try {
    const std::string received = MSComm1.ReceivedData();
    ShowLineSpeed();
    // Shown as text, which would end at a NUL; read as the bytes that came.
    std::string shown = received;
    std::erase(shown, '\0');
    ShowText("Memo1", shown, TText::Received);
    if (!received.empty()) {
      const TDisplayUpdate update = anyReceiver_->Read(received);
      ShowUpdate(sky_.Shown, update);
      if (update.FirstFix) sky_.FirstFix.Fixed = true;
      ShowReadings(update);
      if (update.FixText || update.Satellites || update.Latitude || update.Longitude ||
          update.Hemisphere || update.LocalTime) {
        readingAwaited_ = false;
      }
    }
    AwaitSentence();
  } catch (...) {
    // The panel still counts the seconds while the line fails.
    ShowSky(MakeSkyView(sky_.Shown, sky_.FirstFix));
    throw;
  }
  ShowSky(MakeSkyView(sky_.Shown, sky_.FirstFix));
}

void TForm2::AwaitSentence() {
  if (!readingAwaited_ || !Timer1Enabled()) return;
  MSComm1.OnNextSentence([this] {
    CallOnWindowThread([this] {
      Dispatch([this] {
        if (!readingAwaited_ || !Timer1Enabled()) return;
        // A tick may have read it first: an empty read would empty Memo1.
        if (MSComm1.InBufferCount() == 0) {
          AwaitSentence();
        } else {
          ReadAnyReceiver();
        }
      });
    });
  });
}

void TForm2::ShowReadings(const TDisplayUpdate& update) {
  for (const TReading& reading : ReadingsOf(update)) {
    // The colour goes with its text, first: a control may draw its text as
    // soon as it has it.
    if (reading.Color != nullptr) SetTextColor(reading.Control, *reading.Color);
    ShowText(reading.Control, *reading.Text, reading.OwnText ? TText::Own : TText::Received);
  }
}

void TForm2::Button1Click() {
  ShowText("Edit1", "", TText::Own);
  ShowText("Edit2", "", TText::Own);
  // A running interval is not restarted.
  if (Timer1Enabled()) return;
  SetTimer1Enabled(true);
  if (!anyReceiver_) return;
  // The search for the first fix is counted again from this 接收.
  if (!sky_.FirstFix.Fixed) sky_.FirstFix.Seconds = 0;
  ReadAnyReceiver();
}

void TForm2::Button2Click() {
  SetTimer1Enabled(false);
  // Polling off: the line's thread gathers what comes again.
  MSComm1.OnNextSentence(nullptr);
}

void TForm2::Button3Click() { CloseWindow(); }
