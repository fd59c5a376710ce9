#include "Fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <cmath>
#include <limits>

#include "CaptionInk.h"

void RegisterFontSubstitutions() {
  // The form's faces are Windows faces. "新細明體" is a Traditional Chinese
  // Ming face drawn crisp at screen sizes; "MS Sans Serif" a plain sans face
  // whose Chinese characters (the buttons, the hemisphere, the fix state)
  // come from a Chinese face. The Noto CJK faces are hinted and keep their
  // strokes dark at 11 px, where AR PL UMing, a light Ming face without
  // hinting, washes out; UMing stays last for machines without them. Latin
  // text stays in DejaVu Sans, which is crisp at these sizes.
  QFont::insertSubstitutions(QStringLiteral("新細明體"), {QStringLiteral("Noto Serif CJK TC"),
                                                          QStringLiteral("AR PL UMing TW")});
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"),
                              QStringLiteral("AR PL UMing TW")});
}

int FormFontPixels(const QFont& font) {
  if (font.pointSizeF() <= 0) return font.pixelSize();  // given in pixels already
  constexpr double kFormDpi = 96;
  constexpr double kPointsPerInch = 72;
  return static_cast<int>(std::lround(font.pointSizeF() * kFormDpi / kPointsPerInch));
}

void SetFontPixels(QWidget& widget, int pixels) {
  QFont font = widget.font();
  font.setPixelSize(pixels);
  widget.setFont(font);
}

void DrawWithoutShaping(QWidget& widget) {
  QFont font = widget.font();
  font.setKerning(false);  // shaping is only skipped with kerning off
  font.setStyleStrategy(QFont::PreferNoShaping);
  widget.setFont(font);
}

void FitCaptionInLabel(QLabel& label) {
  // The caption's one line as the label lays it out, fallback faces
  // included.
  QTextLayout layout(label.text(), label.font());
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(std::numeric_limits<qreal>::max() / 4);
  layout.endLayout();
  QRectF ink;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> baselines = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < baselines.size(); ++i) {
      ink |= run.rawFont().boundingRect(glyphs[i]).translated(baselines[i]);
    }
  }
  if (CentredFitsBetter({ink.top(), ink.bottom(), line.height()}, label.contentsRect().height())) {
    label.setAlignment((label.alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter);
  }
}

void SetCaption(QLabel& label, const QString& text) {
  label.setText(text);
  if (label.property("autoSize").toBool()) label.adjustSize();
}

void GiveFormFonts(QWidget& form) {
  SetFontPixels(form, FormFontPixels(form.font()));
  QList<QLabel*> titles;
  for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->testAttribute(Qt::WA_SetFont)) continue;
    SetFontPixels(*control, FormFontPixels(control->font()));
    auto* label = qobject_cast<QLabel*>(control);
    if (label != nullptr && label->font().family() != form.font().family()) titles.append(label);
  }
  for (QLabel* title : titles) DrawWithoutShaping(*title);
  // Each caption again, now in its font: the self-sizing labels fit it.
  for (QLabel* label : form.findChildren<QLabel*>()) SetCaption(*label, label->text());
  for (QLabel* title : titles) FitCaptionInLabel(*title);
}
