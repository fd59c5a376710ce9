#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

// The caption whose buddy `label` is, if any.
const QLabel* CaptionOf(const QLabel& label) {
  const QWidget* parent = label.parentWidget();
  if (parent == nullptr) return nullptr;
  for (const QLabel* sibling : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (sibling->buddy() == &label) return sibling;
  }
  return nullptr;
}

// A reading: static text named by its caption (QAccessibleWidget finds the
// name and the Label relation through the caption's buddy), whose value and
// read-only text are what the label shows.
class TReadingInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TReadingInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    return QAccessibleWidget::text(t);
  }

  // Read-only text: no selection, no cursor, nothing to scroll.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString shown = Shown();
    if (startOffset < 0 || endOffset < startOffset || endOffset > shown.size()) return {};
    return shown.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  QString Shown() const { return static_cast<const QLabel*>(object())->text(); }
};

QAccessibleInterface* FormFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("TForm2Window")) {
    // A plain top-level widget would be a client area; the form is the
    // program's window.
    auto* window = qobject_cast<QWidget*>(object);
    return window != nullptr && window->isWindow()
               ? new QAccessibleWidget(window, QAccessible::Window)
               : nullptr;
  }
  if (className != QLatin1String("QLabel")) return nullptr;
  auto* label = qobject_cast<QLabel*>(object);
  if (label == nullptr || CaptionOf(*label) == nullptr) return nullptr;
  return new TReadingInterface(label);
}

}  // namespace

void InstallFormAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(FormFactory);
    return true;
  }();
  (void)installed;
}

void ReportReadingChanged(QLabel& reading, const QString& before) {
  if (!QAccessible::isActive() || reading.text() == before || CaptionOf(reading) == nullptr) return;
  QAccessibleTextUpdateEvent event(&reading, 0, before, reading.text());
  QAccessible::updateAccessibility(&event);
}
