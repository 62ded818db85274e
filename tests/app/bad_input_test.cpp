// Whatever a user types or pastes into either field ends in a result or in
// one error dialog that shows the message whole; a failure changes neither
// field nor the direction, and the window goes on converting afterwards.
#include <malloc.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/application.h"
#include "dialog_watcher.h"
#include "tests/ui/shown_form.h"
#include "ui/form1.h"
#include "ui/handler_guard.h"

using valutrix::TApplication;

namespace {

const QString kCastError =
    QStringLiteral("Could not convert variant of type (String) into type (Double)");

QString InvalidLire(const QString& text) {
    return "'" + text + "' is not a valid floating point value.";
}

}  // namespace

class BadInputTest : public ShownFormTest {
    Q_OBJECT

private slots:
    void pastedText_data();
    void pastedText();
    void bothFieldsEditedBetweenPresses();
    void manyConvertsDoNotGrowTheHeap();

private:
    // Puts `text` into `field` the way a user pastes it: select all, Ctrl+V.
    void Paste(QLineEdit* field, const QString& text);
};

void BadInputTest::Paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void BadInputTest::pastedText_data() {
    QTest::addColumn<bool>("intoLire");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");  // the other field's text, or "" when it fails
    QTest::addColumn<QString>("shown");   // the dialog's text, or "" when it converts

    const QString nines(32767, QLatin1Char('9'));
    const QString letters(32767, QLatin1Char('x'));
    QTest::newRow("lire: 32767 digits overflow the reader")
        << true << nines << "" << InvalidLire(nines);
    QTest::newRow("lire: 32767 letters") << true << letters << "" << InvalidLire(letters);
    QTest::newRow("euro: 32767 digits are out of range")
        << false << nines << ""
        << "Overflow while converting variant of type (String) into type (Double)";
    QTest::newRow("euro: 32767 letters") << false << letters << "" << kCastError;
    QTest::newRow("lire: line break inside") << true << "5\n10"
                                             << "" << InvalidLire("5\n10");
    QTest::newRow("euro: carriage return and line feed") << false << "50\r\n"
                                                         << "" << kCastError;
    QTest::newRow("lire: tab inside") << true << "12\t5"
                                      << "" << InvalidLire("12\t5");
    QTest::newRow("lire: bell character") << true << "5\a"
                                          << "" << InvalidLire("5\a");
    QTest::newRow("euro: tab around the number") << false << "\t10\t"
                                                 << "19363"
                                                 << "";
    QTest::newRow("lire: markup") << true << "<img src=x>"
                                  << "" << InvalidLire("<img src=x>");
    QTest::newRow("lire: bold markup") << true << "<b>5</b>"
                                       << "" << InvalidLire("<b>5</b>");
    QTest::newRow("euro: markup") << false << "<b>5</b>"
                                  << "" << kCastError;
    QTest::newRow("lire: right-to-left mark") << true << QString::fromUtf8("\u200F10000") << ""
                                              << InvalidLire(QString::fromUtf8("\u200F10000"));
    QTest::newRow("euro: left-to-right mark")
        << false << QString::fromUtf8("50\u200E") << "" << kCastError;
    QTest::newRow("lire: lone decimal mark") << true << ","
                                             << "0"
                                             << "";
    QTest::newRow("euro: lone decimal mark") << false << ","
                                             << "0"
                                             << "";
    QTest::newRow("lire: lone point") << true << "."
                                      << "" << InvalidLire(".");
    QTest::newRow("lire: blanks kept in the message") << true << "  1 000 "
                                                      << "" << InvalidLire("  1 000 ");
    QTest::newRow("euro: no-break spaces around")
        << false << QString::fromUtf8("\u00A050\u00A0") << "96814"
        << "";
}

void BadInputTest::pastedText() {
    QFETCH(bool, intoLire);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(QString, shown);

    QLineEdit* source = intoLire ? form->edtLire : form->edtEuro;
    QLineEdit* target = intoLire ? form->edtEuro : form->edtLire;
    target->setText(QStringLiteral("7"));  // a previous result that a failure must keep
    Paste(source, pasted);
    // What the field holds is what the command reads and what a message
    // quotes, whatever Qt made of the paste.
    const QString held = source->text();
    QCOMPARE(held, pasted);
    QCOMPARE(valutrix::fromLire, intoLire);

    DialogWatcher watcher;
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    if (shown.isEmpty()) {
        QCOMPARE(watcher.boxes().size(), 0);
        QCOMPARE(target->text(), result);
        return;
    }
    QCOMPARE(watcher.boxes().size(), 1);
    const DialogWatcher::Box& box = watcher.boxes().first();
    QCOMPARE(box.text, shown);
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY(box.fitsOnScreen);
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(source->text(), held);
    QCOMPARE(target->text(), QStringLiteral("7"));
    QCOMPARE(valutrix::fromLire, intoLire);

    // The window goes on: a good amount converts in the same direction.
    Paste(source, QStringLiteral("50"));
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    QCOMPARE(target->text(), intoLire ? QStringLiteral("0,03") : QStringLiteral("96814"));
}

void BadInputTest::bothFieldsEditedBetweenPresses() {
    Paste(form->edtLire, QStringLiteral("1000"));
    Paste(form->edtEuro, QStringLiteral("2"));
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    QCOMPARE(form->edtLire->text(), QStringLiteral("3873"));
    Paste(form->edtEuro, QStringLiteral("50"));
    Paste(form->edtLire, QStringLiteral("10000"));
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    QCOMPARE(form->edtEuro->text(), QStringLiteral("5,16"));
    QCOMPARE(valutrix::fromLire, false);
}

void BadInputTest::manyConvertsDoNotGrowTheHeap() {
    // A hundred thousand commands, writes and failures among them (each
    // failure is parked and collected as the event guard would). The heap in
    // use after them must be what it was after the first thousand.
    auto round = [this](int i) {
        form->edtLire->setText(i % 2 ? QStringLiteral("1000") : QStringLiteral("abc"));
        form->btnConverti->click();  // lire to euro, or a failure
        form->btnConverti->click();  // back to lire, or the same failure
        valutrix::TakeHandlerException();
    };
    for (int i = 0; i < 1000; ++i) round(i);
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 49000; ++i) round(i);
    const std::size_t after = mallinfo2().uordblks;
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps its own books; LeakSanitizer checks this build");
#endif
    QVERIFY2(after <= before + 64 * 1024,
        qPrintable(QStringLiteral("heap in use grew from %1 to %2 bytes").arg(before).arg(after)));
    QCOMPARE(form->edtEuro->text(), QStringLiteral("0,52"));
}

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    BadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bad_input_test.moc"
