#include "app/error_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "core/message.h"

namespace valutrix {

namespace {

// QMessageBox grows with its text and never scrolls: a field text of many
// thousand characters would give a box taller than the screen, its OK button
// out of reach. Such a text goes into a read-only scrolling view that takes
// the label's place; a box whose text fits keeps the plain label.
void FitTextOnScreen(QMessageBox& box, const QString& text, const QScreen& screen) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid) return;
    const QRect area = screen.availableGeometry();
    const int width = std::min(area.width() / 2, 500);
    const int limit = area.height() / 2;
    const QRect needed = QFontMetrics(label->font())
                             .boundingRect(QRect(0, 0, width, limit), Qt::TextWrapAnywhere, text);
    if (needed.height() <= limit) return;
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("valutrix_long_text"));
    view->setPlainText(text);
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundRole(QPalette::Window);
    view->viewport()->setBackgroundRole(QPalette::Window);
    view->setMinimumSize(width, limit);
    delete grid->replaceWidget(label, view);
    label->hide();
}

void RunStopBox(const QString& caption, const QString& text) {
    const QPointer<QWidget> active = QApplication::activeWindow();
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();

    // No parent: the box is centred on the screen of the window that was
    // active, not on that window, and belongs to the application as a whole.
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (screen) {
        box.setScreen(screen);
        FitTextOnScreen(box, text, *screen);
    }
    box.exec();

    // Activating the window again gives the focus back to the control that
    // had it.
    if (active) active->activateWindow();
}

}  // namespace

void ShowErrorDialog(const QString& caption, const std::string& message) {
    RunStopBox(caption, QString::fromStdString(MessageWithFullStop(message)));
}

void ShowFallbackBox(const QString& text) { RunStopBox(QStringLiteral("Application Error"), text); }

}  // namespace valutrix
