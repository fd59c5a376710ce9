#include "ErrorDisplay.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>
#include <string_view>

#include "ErrorText.h"
#include "ReceivedText.h"

QString ApplicationTitle() {
  const auto lower = [](std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdU16String();
  };
  return QString::fromStdU16String(
      ApplicationTitle(QCoreApplication::applicationFilePath().toStdU16String(), lower));
}

// The texts carry Windows' "\r\n"; a box shows a line break as '\n'.
QString BoxText(const std::string& text) {
  QString shown = QString::fromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

QString BoxText(const TReport& report) {
  return report.Received ? ReceivedText(report.Text) : BoxText(report.Text);
}

void ShowBox(QWidget& owner, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, owner.window());
  // Received bytes and device names are never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
