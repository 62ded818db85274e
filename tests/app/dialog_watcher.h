// Observes the message boxes that the program opens during an action: records
// what each one shows and dismisses it with Return, as a user would. The box
// itself is the program's real QMessageBox, run by its own exec().
#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

class DialogWatcher : public QObject {
public:
    struct Box {
        QString caption;
        QString text;           // what the box displays
        Qt::TextFormat format;  // how its label reads that text
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons standardButtons;
        int buttonCount;
        Qt::WindowModality modality;
        bool hasParent;
        bool fitsOnScreen;  // the whole box and its OK button
        bool textScrolls;   // shown in a scrolling view
    };

    // `whileOpen` runs once while each box is up, before it is dismissed.
    explicit DialogWatcher(std::function<void(QMessageBox&)> whileOpen = {})
        : whileOpen_(std::move(whileOpen)) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &DialogWatcher::Poll);
        timer_.start();
    }

    const QList<Box>& boxes() const { return boxes_; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == last_) return;
        last_ = box;
        boxes_ << Describe(*box);
        if (whileOpen_) whileOpen_(*box);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static Box Describe(QMessageBox& box) {
        Box seen{};
        seen.caption = box.windowTitle();
        seen.icon = box.icon();
        seen.standardButtons = box.standardButtons();
        seen.buttonCount = int(box.buttons().size());
        seen.modality = box.windowModality();
        seen.hasParent = box.parentWidget() != nullptr;

        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* view = box.findChild<QPlainTextEdit*>();
        seen.textScrolls = view && view->isVisible();
        if (seen.textScrolls) {
            seen.text = view->toPlainText();
            seen.format = Qt::PlainText;
        } else if (label) {
            seen.text = label->text();
            seen.format = label->textFormat();
        }

        const QRect screen = box.screen()->availableGeometry();
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        seen.fitsOnScreen = screen.contains(box.frameGeometry()) && ok && ok->isVisible() &&
                            screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
        return seen;
    }

    std::function<void(QMessageBox&)> whileOpen_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
    QList<Box> boxes_;
};
