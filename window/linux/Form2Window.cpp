#include "Form2Window.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "Accessibility.h"
#include "BandedStyle.h"
#include "ErrorDisplay.h"
#include "Fonts.h"
#include "KeptPanelStyle.h"
#include "ReceivedText.h"
#include "SkyLayout.h"
#include "SkyPanel.h"
#include "Source.h"
#include "SteadyScrollBar.h"

namespace {

// As setPlainText, but in one edit block, so the memo's layout hears of one
// change, from the old text to the new: its scroll bars never pass through
// the emptied memo's range on the way and are redrawn only when their range
// ends otherwise. Undo off, as there, so no tick's text is kept for undo.
// The new text goes in after the old, which then goes: a caret at the
// start, where each read is shown from, stays there. Moved there again from
// the old text's end, the memo would first work out where it was, and lay
// out every line of the old text for that.
void ReplaceText(QPlainTextEdit& memo, const QString& text) {
  QTextDocument& document = *memo.document();
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  QTextCursor edit(&document);
  edit.beginEditBlock();
  const int old = document.characterCount() - 1;  // without the last block's end
  edit.setPosition(old);
  edit.insertText(text);
  edit.setPosition(0);
  edit.setPosition(old, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  edit.endEditBlock();
  document.setUndoRedoEnabled(undo);
  // The lines the memo shows, laid out now: how they wrap sets the scroll
  // bar's range within the tick, not halfway through the repaint, which
  // would take another repaint to show it.
  const QAbstractTextDocumentLayout& layout = *document.documentLayout();
  const qreal room = memo.viewport()->height();
  qreal laidOut = 0;
  for (QTextBlock block = document.begin(); block.isValid() && laidOut < room;
       block = block.next()) {
    laidOut += layout.blockBoundingRect(block).height();
  }
  const QTextCursor caret = memo.textCursor();
  if (caret.position() != 0 || caret.hasSelection()) {
    memo.moveCursor(QTextCursor::Start);  // the user's caret or selection
  } else if (memo.verticalScrollBar()->value() != 0) {
    memo.verticalScrollBar()->setValue(0);  // scrolled by the user
  }
}

std::unique_ptr<TSerialDevice> DeviceOrSource(std::unique_ptr<TSerialDevice> device,
                                              const TSourceChoice& source) {
  if (device) return device;
  return MakeSource(source);
}

}  // namespace

TForm2Window::TForm2Window(std::unique_ptr<TSerialDevice> device, const TReadingOptions& options)
    : ::TForm2(DeviceOrSource(std::move(device), options.Source), options), Timer1(nullptr) {
  InstallFormAccessibility();
  setupUi(this);
  caption_ = windowTitle();
  GiveFormFonts(*this);
  // The memo's scroll bars are redrawn only when they show another range
  // (SteadyScrollBar.h), and drawn without Qt's drawing threads
  // (BandedStyle.h). A tick repaints no more of the memo's frame than the
  // scroll bars' areas, where none of its lines lie.
  Memo1->setVerticalScrollBar(new TSteadyScrollBar(Qt::Vertical));
  Memo1->setHorizontalScrollBar(new TSteadyScrollBar(Qt::Horizontal));
  DrawInBands(*Memo1->verticalScrollBar());
  DrawInBands(*Memo1->horizontalScrollBar());
  // The edit boxes' frames are the same at each new reading.
  KeepPanelDrawings(*Edit1);
  KeepPanelDrawings(*Edit2);
  // The labels a tick writes paint their own background, the window's
  // colour: a new text repaints the label alone, not the window behind it
  // and every control whose place that region's bounds reach.
  for (QLabel* reading : {Label3, Label5, Label7, Label9, Label11}) {
    reading->setAutoFillBackground(true);
  }
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    controls_.emplace(control->objectName().toStdString(), control);
  }

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kPollIntervalMs);
  Connect(Timer1, &QTimer::timeout, &::TForm2::Timer1Timer);
  StartTimer1AsStored();
  for (const TButtonHandler& each : ButtonHandlers) {
    Connect(qobject_cast<QPushButton*>(&Control(each.Button)), &QPushButton::clicked, each.Handler);
  }

  if (AnyReceiver()) {
    // The panel beside the form; Label3 keeps to its own area below the
    // buttons, cut to it rather than growing under the memo or the panel.
    resize(kSkyWindowWidth, kFormHeight);
    SkyPanel = std::make_unique<::TSkyPanel>(*this);
    Label3->setProperty("autoSize", false);
    Label3->setGeometry(kLabel3Area.Left, kLabel3Area.Top, kLabel3Area.Width, kLabel3Area.Height);
    setTabOrder(Memo1, SkyPanel->Table);
    // What a tick writes, drawn without shaping: a receiver of today fills
    // the memo with a second of sentences at every tick, and their letters,
    // digits and commas, like the readings' Chinese characters, need none.
    for (QWidget* text : std::initializer_list<QWidget*>{Memo1, Label3, Label5, Label7, Label9,
                                                         Label11, Edit1, Edit2}) {
      DrawWithoutShaping(*text);
    }
    for (QLabel* value : SkyPanel->Values) DrawWithoutShaping(*value);
  }
  move(StoredPlace);
  if (SkyPanel) {
    // The grown window, whose outer width is kSkyWindowWidth, moves left as
    // far as it must to stay whole on a screen of 1366 pixels or more.
    const QRect screen = this->screen()->availableGeometry();
    const int right = screen.left() + screen.width() - kSkyWindowWidth;
    move(std::max(screen.left(), std::min(StoredPlace.x(), right)), StoredPlace.y());
  }
  Dispatch([this] { FormCreate(); });
}

TForm2Window::~TForm2Window() { Quiet(); }

// Through Dispatch, from a call of its own queued on the event loop. Running
// the handler outside the signal's frame matters for the timer: Qt never
// re-enters a timer's own activation, so a box opened inside it would stop
// polling, while ticks go on under an open box.
template <class Sender, class Signal>
void TForm2Window::Connect(Sender* sender, Signal signal, void (::TForm2::*handler)()) {
  QObject::connect(
      sender, signal, this, [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); },
      Qt::QueuedConnection);
}

QWidget& TForm2Window::Control(std::string_view name) const {
  const auto found = controls_.find(name);
  if (found == controls_.end()) {
    throw std::logic_error("The form has no control " + std::string(name));
  }
  return *found->second;
}

void TForm2Window::ShowText(std::string_view control, std::string_view text, TText kind) {
  const QString shown = kind == TText::Own
                            ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                            : ReceivedText(text);
  QWidget& widget = Control(control);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) {
    ReplaceText(*memo, shown);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    // The same text again would repaint the box, and with it the window
    // behind its frame.
    if (edit->text() != shown) edit->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
    const QString before = label->text();
    if (label == Label3 && SkyPanel) {
      SetCaption(*label, CutToArea(shown, label->font(), label->width(), label->height()));
    } else {
      SetCaption(*label, shown);
    }
    ReportReadingChanged(*label, before);
  }
}

void TForm2Window::ShowSky(const TSkyView& view) {
  if (SkyPanel) SkyPanel->Show(view);
}

void TForm2Window::SetTextColor(std::string_view control, const TColor& colour) {
  QWidget& widget = Control(control);
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, QColor(colour.Red, colour.Green, colour.Blue));
  widget.setPalette(palette);
}

bool TForm2Window::Timer1Enabled() const { return Timer1->isActive(); }

void TForm2Window::SetTimer1Enabled(bool enabled) {
  if (enabled) {
    Timer1->start();
  } else {
    Timer1->stop();
  }
}

void TForm2Window::CloseWindow() { close(); }

void TForm2Window::ShowErrorBox(const std::string& text, TText kind) {
  ShowBox(*this, BoxText(TReport{text, kind == TText::Received}));
}

void TForm2Window::ShowReadingInTitle(std::string_view reading) {
  const std::string title = ReadingTitle(caption_.toStdString(), reading);
  setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void TForm2Window::CallOnWindowThread(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}
