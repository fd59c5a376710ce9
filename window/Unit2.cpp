#include "Unit2.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <string>
#include <string_view>

#include "Accessibility.h"
#include "ErrorDisplay.h"
#include "Fonts.h"
#include "LocalTimeStamp.h"
#include "ReceivedText.h"
#include "ReceivedTextDecoder.h"
#include "ReceiverPort.h"
#include "TMSComm.h"

namespace {

constexpr int kPollIntervalMs = 1000;
constexpr QPoint kStoredPlace{276, 107};

// The program's own texts are UTF-8.
QString OwnText(const std::string& text) { return QString::fromUtf8(text); }

// A label with the "autoSize" property fits itself to its text.
void SetCaption(QLabel& label, const QString& text) {
  label.setText(text);
  if (label.property("autoSize").toBool()) label.adjustSize();
}

// A reading that a caption names: also tells a screen reader it changed.
void ShowReading(QLabel& reading, const QString& text) {
  const QString before = reading.text();
  SetCaption(reading, text);
  ReportReadingChanged(reading, before);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent), MSComm1(nullptr), Timer1(nullptr) {
  InstallFormAccessibility();
  setupUi(this);
  SetFontPixels(*this, kWindowFontPixels);
  QLabel* const titles[] = {Label1, Label2, Label4, Label6, Label8, Label10};
  for (QLabel* title : titles) {
    SetFontPixels(*title, kTitleFontPixels);
    DrawWithoutShaping(*title);
  }
  for (QLabel* label : findChildren<QLabel*>()) SetCaption(*label, label->text());
  for (QLabel* title : titles) FitCaptionInLabel(*title);

  MSComm1 = new TMSComm(this);
  MSComm1->setObjectName(QStringLiteral("MSComm1"));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kPollIntervalMs);
  ConnectHandler(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
  // Enabled as stored; no tick can run before FormCreate switches it off,
  // since no event is handled until then.
  Timer1->start();
  ConnectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  ConnectHandler(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  ConnectHandler(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);

  move(kStoredPlace);
  Dispatch([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::FormCreate() {
  // Polling goes off however the set-up ends, and before a failure of it is
  // shown, so no tick runs while that report is open.
  struct TPollingOff {
    QTimer* timer;
    ~TPollingOff() { timer->stop(); }
  } pollingOff{Timer1};
  SetUpPort(*MSComm1);
}

void TForm2::Timer1Timer() {
  const QByteArray received = ReadReceivedText(*MSComm1);
  const std::string_view bytes(received.constData(), static_cast<std::size_t>(received.size()));
  Memo1->setPlainText(ReceivedText(bytes));
  if (bytes.empty()) return;

  const TDisplayUpdate update = DecodeReceivedText(bytes);
  if (update.FixText) ShowReading(*Label11, OwnText(*update.FixText));
  if (update.FixColor) {
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText,
                     QColor(update.FixColor->Red, update.FixColor->Green, update.FixColor->Blue));
    Label11->setPalette(palette);
  }
  if (update.Satellites) ShowReading(*Label9, ReceivedText(*update.Satellites));
  if (update.Latitude) Edit2->setText(ReceivedText(*update.Latitude));
  if (update.Hemisphere) ShowReading(*Label7, OwnText(*update.Hemisphere));
  if (update.Longitude) Edit1->setText(ReceivedText(*update.Longitude));
  if (update.LocalTime) ShowReading(*Label5, ReceivedText(*update.LocalTime));
  if (update.Remainder) SetCaption(*Label3, ReceivedText(*update.Remainder));
  if (update.Error) throw EConvertError(*update.Error);
}

void TForm2::Button1Click() {
  Edit1->clear();
  Edit2->clear();
  if (!Timer1->isActive()) Timer1->start();  // a running interval is not restarted
}

void TForm2::Button2Click() { Timer1->stop(); }

void TForm2::Button3Click() { close(); }
