#include "Unit2.h"

#include <exception>
#include <utility>

#include "LocalTimeStamp.h"
#include "Readings.h"
#include "ReceivedTextDecoder.h"
#include "ReceiverPort.h"
#include "Report.h"

TForm2::TForm2(std::unique_ptr<TSerialDevice> device) : MSComm1(std::move(device)) {}

TForm2::~TForm2() = default;

void TForm2::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowReport(std::current_exception(), [this](const TReport& report) {
      ShowErrorBox(report.Text, report.Received ? TText::Received : TText::Own);
    });
  }
}

void TForm2::FormCreate() {
  // Polling goes off however the set-up ends, and before a failure of it is
  // shown, so no tick runs while that report is open.
  struct TPollingOff {
    TForm2& Form;
    ~TPollingOff() { Form.SetTimer1Enabled(false); }
  } pollingOff{*this};
  SetUpPort(MSComm1);
}

void TForm2::Timer1Timer() {
  const std::string received = ReadReceivedText(MSComm1);
  ShowText("Memo1", received, TText::Received);
  if (received.empty()) return;

  const TDisplayUpdate update = DecodeReceivedText(received);
  for (const TReading& reading : ReadingsOf(update)) {
    // The colour goes with its text, first: a control may draw its text as
    // soon as it has it.
    if (reading.Color != nullptr) SetTextColor(reading.Control, *reading.Color);
    ShowText(reading.Control, *reading.Text, reading.OwnText ? TText::Own : TText::Received);
  }
  // After the readings, which stay: a date that does not read leaves the
  // local time and the remainder as they were.
  if (update.Error) throw EConvertError(*update.Error);
}

void TForm2::Button1Click() {
  ShowText("Edit1", "", TText::Own);
  ShowText("Edit2", "", TText::Own);
  // A running interval is not restarted.
  if (!Timer1Enabled()) SetTimer1Enabled(true);
}

void TForm2::Button2Click() { SetTimer1Enabled(false); }

void TForm2::Button3Click() { CloseWindow(); }
