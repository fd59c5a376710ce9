#include "FormPlaces.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

QRect FormPlace(const QString& name) {
  QFile form(QStringLiteral(SATWATCHER_FORM_FILE));
  if (!form.open(QIODevice::ReadOnly)) return {};
  // <widget name="..."><property name="geometry"><rect><x>..</x><y>..</y>
  // <width>..</width><height>..</height></rect></property>...
  QXmlStreamReader xml(&form);
  bool inControl = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attribute = xml.attributes().value(QLatin1String("name"));
    if (xml.name() == QLatin1String("widget")) {
      inControl = attribute == name;
    } else if (inControl && xml.name() == QLatin1String("property") &&
               attribute == QLatin1String("geometry") && xml.readNextStartElement() &&
               xml.name() == QLatin1String("rect")) {
      QHash<QString, int> rect;
      while (xml.readNextStartElement()) {
        const QString field = xml.name().toString();
        rect[field] = xml.readElementText().toInt();
      }
      return {rect.value(QStringLiteral("x")), rect.value(QStringLiteral("y")),
              rect.value(QStringLiteral("width")), rect.value(QStringLiteral("height"))};
    }
  }
  return {};
}

QPoint ButtonCentre(const QString& name) { return FormPlace(name).center(); }
