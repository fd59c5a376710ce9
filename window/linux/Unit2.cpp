#include "Unit2.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Accessibility.h"
#include "ErrorDisplay.h"
#include "Fonts.h"
#include "LocalTimeStamp.h"
#include "Readings.h"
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

// Writes a reading into the control that shows it: an edit box's text or a
// label's caption.
void Write(QWidget& control, const TReading& reading) {
  const QString text = reading.OwnText ? OwnText(*reading.Text) : ReceivedText(*reading.Text);
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(&control)) {
    if (reading.Named) {
      ShowReading(*label, text);
    } else {
      SetCaption(*label, text);
    }
  }
}

void SetTextColour(QWidget& control, const TColor& colour) {
  QPalette palette = control.palette();
  palette.setColor(QPalette::WindowText, QColor(colour.Red, colour.Green, colour.Blue));
  control.setPalette(palette);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent), MSComm1(nullptr), Timer1(nullptr) {
  InstallFormAccessibility();
  setupUi(this);
  // The form gives its fonts in points; each becomes the pixels it had on
  // the form's screen. The title labels are those in the face the form gives
  // besides the window's.
  SetFontPixels(*this, FormFontPixels(font()));
  QList<QLabel*> titles;
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    controls_.emplace(control->objectName().toStdString(), control);
    if (!control->testAttribute(Qt::WA_SetFont)) continue;
    SetFontPixels(*control, FormFontPixels(control->font()));
    auto* label = qobject_cast<QLabel*>(control);
    if (label != nullptr && label->font().family() != font().family()) titles.append(label);
  }
  for (QLabel* title : titles) DrawWithoutShaping(*title);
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

QWidget& TForm2::Control(std::string_view name) const {
  const auto found = controls_.find(name);
  if (found == controls_.end()) {
    throw std::logic_error("The form has no control " + std::string(name));
  }
  return *found->second;
}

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
  const std::string received = ReadReceivedText(*MSComm1);
  const std::string_view bytes(received);
  Memo1->setPlainText(ReceivedText(bytes));
  if (bytes.empty()) return;

  const TDisplayUpdate update = DecodeReceivedText(bytes);
  for (const TReading& reading : ReadingsOf(update)) Write(Control(reading.Control), reading);
  if (update.FixColor) SetTextColour(Control(kFixColorControl), *update.FixColor);
  if (update.Error) throw EConvertError(*update.Error);
}

void TForm2::Button1Click() {
  Edit1->clear();
  Edit2->clear();
  if (!Timer1->isActive()) Timer1->start();  // a running interval is not restarted
}

void TForm2::Button2Click() { Timer1->stop(); }

void TForm2::Button3Click() { close(); }
