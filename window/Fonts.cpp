#include "Fonts.h"

#include <QFont>
#include <QWidget>

void RegisterFontSubstitutions() {
  // The form's faces are Windows faces. "新細明體" is a Traditional Chinese
  // Ming face; "MS Sans Serif" a plain sans face, and the Chinese captions of
  // the buttons in it come from the same Ming face.
  QFont::insertSubstitution(QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW"));
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW")});
}

void SetFontPixels(QWidget& widget, int pixels) {
  QFont font = widget.font();
  font.setPixelSize(pixels);
  widget.setFont(font);
}
