// The application shell: title, error dialog, start-up guard, event guard,
// icon and locale refresh, with the program's own TApplication.
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "app/error_dialog.h"
#include "app/title.h"
#include "core/amount_text.h"
#include "core/exceptions.h"
#include "core/extended.h"
#include "dialog_watcher.h"
#include "ui/form1.h"
#include "ui/handler_guard.h"

using valutrix::TApplication;
using valutrix::TForm1;

namespace {

// Every test reaches the program's application object through this cast, which holds because main
// constructs a TApplication before QTest runs any test.
TApplication& App() { return *static_cast<TApplication*>(QCoreApplication::instance()); }

// A window whose construction fails the way a missing form would.
class FailingForm : public QWidget {
public:
    // Throwing from the constructor means CreateForm never gets an object, so the tests can check
    // what the start-up guard shows and what CreateForm leaves in the caller's pointer.
    FailingForm() { throw valutrix::EResNotFound("Resource TForm1 not found"); }
};

using Action = std::function<void()>;

// The standard 16 colours.
bool IsStandardColour(QRgb rgb) {
    static const QList<QRgb> palette{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
        0xFFFFFF};
    // Masking with 0xFFFFFF drops the alpha byte, so an opaque pixel is compared by its RGB value
    // alone against the sixteen entries.
    return palette.contains(rgb & 0xFFFFFF);
}

}  // namespace

// Registering the std::function type lets the data functions use it as a QTest column, so each row
// carries the code to run.
Q_DECLARE_METATYPE(Action)

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test; the decimal mark ',' is the starting point that the expected
    // texts assume.
    void initTestCase();
    // Runs after each test: it puts the mark back to ',' because the locale test changes it, and
    // fails the test if a guarded handler left an exception stored.
    void cleanup();

    void commandLineIsIgnored();
    void applicationTitle_data();
    void applicationTitle();
    void titleComesFromThisExecutable();
    void errorDialogShowsTextLiterally_data();
    void errorDialogShowsTextLiterally();
    void errorDialogBlocksTheWindowAndGivesTheFocusBack_data();
    void errorDialogBlocksTheWindowAndGivesTheFocusBack();
    void longMessageStillFitsOnTheScreen();
    void failedConvertShowsItsMessage_data();
    void failedConvertShowsItsMessage();
    void eventGuard_data();
    void eventGuard();
    void startUpGuard_data();
    void startUpGuard();
    void failedConstructionLeavesTheReferenceNull();
    void localeChangeRereadsTheDecimalMark();
    void iconIsThirtyTwoPixelsInSixteenColours();

private:
    // Returns null when the window never becomes active, so callers QVERIFY the result before
    // using it.
    std::unique_ptr<TForm1> ShownForm();
};

void ShellTest::initTestCase() {
    valutrix::InitFloatingPoint();
    valutrix::SetDecimalMark(',');
}

void ShellTest::cleanup() {
    valutrix::SetDecimalMark(',');
    QVERIFY(!valutrix::TakeHandlerException());
}

std::unique_ptr<TForm1> ShellTest::ShownForm() {
    auto form = std::make_unique<TForm1>();
    form->show();
    // Focus and input tests need an active window; waiting here stops them from racing the window
    // system.
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

void ShellTest::commandLineIsIgnored() {
    // main() passed -reverse and -style windows besides the program's name.
    QCOMPARE(QCoreApplication::arguments().size(), 1);
    // Had -reverse been applied, the layout direction would be right-to-left.
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    // compare returns non-zero when the names differ, so this passes only when the style in use is
    // not "windows".
    QVERIFY(QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive));
}

void ShellTest::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // The title is the file name cut at its first full stop, with its first character kept as is
    // and the rest lower-cased: "CALC.EXE" gives "Calc", "my.tool.exe" gives "my".
    QTest::newRow("upper case with extension") << "CALC.EXE"
                                               << "Calc";
    QTest::newRow("several full stops") << "my.tool.exe"
                                        << "my";
    QTest::newRow("no extension") << "valutrix"
                                  << "valutrix";
    QTest::newRow("installed") << "/usr/bin/valutrix"
                               << "valutrix";
    // Only the last path component counts, so full stops in directory names are never taken as the
    // cut.
    QTest::newRow("directories with full stops") << "/opt/v1.2/build.d/Valutrix.bin"
                                                 << "Valutrix";
    QTest::newRow("mixed case") << "/home/u/MyConverter"
                                << "Myconverter";
    QTest::newRow("accented capitals") << "/x/ÉCOLE"
                                       << "École";
    // The first character here is a surrogate pair; it stays whole and unchanged while "BC"
    // becomes "bc".
    QTest::newRow("first character outside the BMP")
        << QString::fromUtf8("/x/\U0001D400BC") << QString::fromUtf8("\U0001D400bc");
    // The file name starts with a full stop, so the part before it is empty and so is the title.
    QTest::newRow("hidden file") << "/x/.valutrix"
                                 << "";
    QTest::newRow("no file name") << "/x/"
                                  << "";
    // A file name of 301 characters gives a title of 255: "A" followed by 254 lower-cased "b"s.
    QTest::newRow("long name") << "/x/A" + QString(300, QLatin1Char('B'))
                               << "A" + QString(254, QLatin1Char('b'));
}

void ShellTest::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(valutrix::ApplicationTitleFromPath(path), title);
}

void ShellTest::titleComesFromThisExecutable() {
    // The title is taken from the running test executable, whose name is shell_test.
    QCOMPARE(App().Title(), QStringLiteral("shell_test"));
}

void ShellTest::errorDialogShowsTextLiterally_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // In every row the dialog adds a full stop and leaves markup and entities as typed.
    QTest::newRow("bold") << "'<b>5</b>' is not a valid floating point value"
                          << "'<b>5</b>' is not a valid floating point value.";
    QTest::newRow("image") << "'<img src=x>' is not a valid floating point value"
                           << "'<img src=x>' is not a valid floating point value.";
    QTest::newRow("link") << "<a href=\"http://x\">5</a>"
                          << "<a href=\"http://x\">5</a>.";
    QTest::newRow("entity") << "&amp;"
                            << "&amp;.";
    QTest::newRow("plain") << "Floating point overflow"
                           << "Floating point overflow.";
}

void ShellTest::errorDialogShowsTextLiterally() {
    QFETCH(QString, message);
    QFETCH(QString, shown);

    // The watcher records the boxes that appear while it lives; after ShowErrorDialog returns it
    // must hold exactly one.
    DialogWatcher watcher;
    valutrix::ShowErrorDialog(QStringLiteral("valutrix"), message.toStdString());
    QCOMPARE(watcher.boxes().size(), 1);
    const DialogWatcher::Box& box = watcher.boxes().first();
    QCOMPARE(box.text, shown);
    // Plain text format is what keeps "<b>" or "&amp;" from being rendered instead of shown.
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.caption, QStringLiteral("valutrix"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    // An application-modal box without a parent blocks every window, not just one.
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY(!box.hasParent);
    QVERIFY(box.fitsOnScreen);
    QVERIFY(!box.textScrolls);
}

void ShellTest::errorDialogBlocksTheWindowAndGivesTheFocusBack_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("button") << "btnConverti";
    QTest::newRow("lire") << "edtLire";
    QTest::newRow("euro") << "edtEuro";
}

void ShellTest::errorDialogBlocksTheWindowAndGivesTheFocusBack() {
    QFETCH(QString, focus);
    auto form = ShownForm();
    QVERIFY(form);
    auto* focused = form->findChild<QWidget*>(focus);
    // Focus is set before the box appears so that the test can check it returns to this same
    // widget.
    focused->setFocus(Qt::OtherFocusReason);

    bool blocked = false;
    // The callback runs while the box is shown; the checks made inside it are stored in blocked
    // and checked once the box has closed.
    DialogWatcher watcher([&](QMessageBox& box) {
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Neither mouse nor keyboard reach the window while the box is up
        // (sent as the window system would, to the window).
        QSignalSpy clicked(form->btnConverti, &QPushButton::clicked);
        // The input goes to the window handle, not to the widgets, so Qt's modal blocking acts on
        // it the way it acts on real input.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
            form->btnConverti->geometry().center());
        // Space would press a focused button and 7 would type into a focused field, so either
        // would show in the three checks below.
        QTest::keyClick(form->windowHandle(), Qt::Key_Space);
        QTest::keyClick(form->windowHandle(), Qt::Key_7);
        blocked =
            clicked.isEmpty() && form->edtLire->text().isEmpty() && form->edtEuro->text().isEmpty();
    });
    valutrix::ShowErrorDialog(QStringLiteral("valutrix"), "Invalid floating point operation");
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY(blocked);

    // Once the box has closed, the form must become active again with focus on the same widget as
    // before.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), focused);
}

void ShellTest::longMessageStillFitsOnTheScreen() {
    // The longest text a field holds, quoted in the lire reader's message.
    const std::string field(32767, '9');
    const std::string message = "'" + field + "' is not a valid floating point value";

    DialogWatcher watcher;
    valutrix::ShowErrorDialog(QStringLiteral("valutrix"), message);
    QCOMPARE(watcher.boxes().size(), 1);
    const DialogWatcher::Box& box = watcher.boxes().first();
    QVERIFY(box.fitsOnScreen);
    // The box keeps to the screen by scrolling its text, and the text itself is not cut.
    QVERIFY(box.textScrolls);
    QCOMPARE(box.text, QString::fromStdString(message + "."));
    QCOMPARE(box.buttonCount, 1);
}

void ShellTest::failedConvertShowsItsMessage_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Each row types into one field and clicks convert; the message is what the conversion raised,
    // with a full stop except in the euro row.
    QTest::newRow("abc") << "edtLire"
                         << "abc"
                         << "'abc' is not a valid floating point value.";
    QTest::newRow("2e20") << "edtLire"
                          << "2e20"
                          << "Invalid floating point operation.";
    QTest::newRow("1e400") << "edtLire"
                           << "1e400"
                           << "Floating point overflow.";
    QTest::newRow("markup") << "edtLire"
                            << "<b>5</b>"
                            << "'<b>5</b>' is not a valid floating point value.";
    QTest::newRow("euro abc") << "edtEuro"
                              << "abc"
                              << "Could not convert variant of type (String) into type (Double)";
}

void ShellTest::failedConvertShowsItsMessage() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    auto form = ShownForm();
    QVERIFY(form);
    auto* source = form->findChild<QLineEdit*>(field);
    // The click gives the field focus so that keyClicks types into it.
    QTest::mouseClick(source, Qt::LeftButton);
    QTest::keyClicks(source, typed);

    DialogWatcher watcher;
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().caption, App().Title());
    QCOMPARE(watcher.boxes().first().text, shown);
    QCOMPARE(watcher.boxes().first().format, Qt::PlainText);

    // The window goes on: same texts, focus back on the button it was clicked.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), form->btnConverti);
    QCOMPARE(source->text(), typed);
    // The failed conversion writes nothing into the other field.
    QVERIFY((source == form->edtLire ? form->edtEuro : form->edtLire)->text().isEmpty());
}

void ShellTest::eventGuard_data() {
    QTest::addColumn<Action>("handler");
    QTest::addColumn<int>("boxes");
    // An empty caption stands for the application title, which is only known at run time.
    QTest::addColumn<QString>("caption");  // "" for the application title
    QTest::addColumn<QString>("text");

    // A program exception shows its own message under the application title; an empty message
    // gives empty text, with no full stop.
    QTest::newRow("Exception") << Action([] { throw valutrix::EConvertError("Bad amount"); }) << 1
                               << ""
                               << "Bad amount.";
    QTest::newRow("empty message") << Action([] { throw valutrix::Exception(""); }) << 1 << ""
                                   << "";
    // EAbort is passed over silently: no box appears.
    QTest::newRow("EAbort") << Action([] { throw valutrix::EAbort("Operation aborted"); }) << 0
                            << ""
                            << "";
    // Foreign exceptions get a generic caption and a text naming the type, the module and a zero
    // address, then what() with a full stop.
    QTest::newRow("std::exception")
        << Action([] { throw std::runtime_error("boom"); }) << 1 << "Application Error"
        << "Exception std::runtime_error in module shell_test at 0000000000000000.\nboom.\n";
    QTest::newRow("anything else")
        << Action([] { throw 42; }) << 1 << "Application Error"
        << "Exception unknown in module shell_test at 0000000000000000.\n\n";
}

void ShellTest::eventGuard() {
    QFETCH(Action, handler);
    QFETCH(int, boxes);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    QWidget window;
    auto* button = new QPushButton(QStringLiteral("go"), &window);
    int runs = 0;
    // Guarded wraps the handler so that an exception thrown in it is caught and reported instead
    // of leaving the slot; the button is the connection's context object.
    QObject::connect(button, &QPushButton::clicked, button, valutrix::Guarded([&] {
        ++runs;
        handler();
    }));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    DialogWatcher watcher;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(watcher.boxes().size(), boxes);
    if (boxes) {
        QCOMPARE(watcher.boxes().first().caption, caption.isEmpty() ? App().Title() : caption);
        QCOMPARE(watcher.boxes().first().text, text);
        QCOMPARE(watcher.boxes().first().icon, QMessageBox::Critical);
    }
    // The program goes on: the next click runs the handler again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(watcher.boxes().size(), 2 * boxes);
}

void ShellTest::startUpGuard_data() {
    QTest::addColumn<Action>("startUp");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("text");

    // Start must return 0 in every row, whether the start-up code runs through or throws.
    QTest::newRow("runs through") << Action([] {}) << 0 << "";
    QTest::newRow("missing form") << Action([] {
        FailingForm* form = nullptr;
        // CreateForm constructs the form, so the FailingForm constructor throws EResNotFound
        // inside Start, which reports it.
        App().CreateForm(form);
    }) << 1 << "Resource TForm1 not found.";
    // At start-up an EAbort is shown like any other Exception.
    QTest::newRow("EAbort") << Action([] { throw valutrix::EAbort("Operation aborted"); }) << 1
                            << "Operation aborted.";
    // Anything outside the family becomes an Exception without a message.
    QTest::newRow("std::exception") << Action([] { throw std::runtime_error("boom"); }) << 1 << "";
    QTest::newRow("anything else") << Action([] { throw 42; }) << 1 << "";
}

void ShellTest::startUpGuard() {
    QFETCH(Action, startUp);
    QFETCH(int, boxes);
    QFETCH(QString, text);

    DialogWatcher watcher;
    QCOMPARE(App().Start(startUp), 0);
    QCOMPARE(watcher.boxes().size(), boxes);
    if (boxes) {
        QCOMPARE(watcher.boxes().first().caption, App().Title());
        QCOMPARE(watcher.boxes().first().text, text);
        QCOMPARE(watcher.boxes().first().icon, QMessageBox::Critical);
    }
    // After Start returns, no top-level window may still be visible, the error box included.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(),
                QApplication::topLevelWidgets().end(), [](QWidget* w) { return w->isVisible(); }));
}

void ShellTest::failedConstructionLeavesTheReferenceNull() {
    // The pointer starts non-null so that the test can see CreateForm overwrite it with null when
    // the constructor throws.
    int stale = 0;  // a non-null value that must be overwritten
    FailingForm* form = reinterpret_cast<FailingForm*>(&stale);
    // Outside Start nothing catches the exception, so it reaches the caller here.
    QVERIFY_THROWS_EXCEPTION(valutrix::EResNotFound, App().CreateForm(form));
    QCOMPARE(form, nullptr);
}

void ShellTest::localeChangeRereadsTheDecimalMark() {
    // LC_ALL is saved so it can be restored; C gives a full stop as the decimal mark, unlike the
    // ',' set just before.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    valutrix::SetDecimalMark(',');
    QEvent localeChange(QEvent::LocaleChange);
    // sendEvent delivers the event at once, so the mark can be checked on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(&App(), &localeChange);
    QCOMPARE(valutrix::decimalMark(), '.');
    qputenv("LC_ALL", saved);
}

void ShellTest::iconIsThirtyTwoPixelsInSixteenColours() {
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    // Converting to ARGB32 lets pixel() return the alpha with the colour for every source format.
    const QImage image =
        icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));

    int transparent = 0;
    int yellow = 0;
    int blue = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                ++transparent;
                continue;
            }
            // A pixel is either fully transparent or fully opaque; partial alpha fails here.
            QCOMPARE(qAlpha(pixel), 255);
            // A failing pixel is reported in hex so it can be found in the image.
            QVERIFY2(IsStandardColour(pixel), qPrintable(QString::number(pixel, 16)));
            yellow += (pixel & 0xFFFFFF) == 0xFFFF00;
            blue += (pixel & 0xFFFFFF) == 0x0000FF || (pixel & 0xFFFFFF) == 0x000080;
        }
    // The top-left corner has to be transparent as well.
    QVERIFY(transparent > 0 && qAlpha(image.pixel(0, 0)) == 0);
    QVERIFY(yellow > 0);
    QVERIFY(blue > yellow);

    // The window has no icon of its own: it shows the application's.
    TForm1 form;
    // Equal cache keys show that the form uses the application's icon and has not set one of its
    // own.
    QCOMPARE(form.windowIcon().cacheKey(), icon.cacheKey());
}

int main(int argc, char* argv[]) {
    // Arguments Qt would act on; the application must ignore them.
    char reverse[] = "-reverse";
    char style[] = "-style";
    char windows[] = "windows";
    // The array ends with a null pointer; the count of four leaves it out.
    char* appArgv[] = {argv[0], reverse, style, windows, nullptr};
    int appArgc = 4;
    // TApplication gets the made-up arguments, while QTest gets the real ones so that its own
    // options still work.
    TApplication application(appArgc, appArgv);
    // Tests open and close windows one after another; closing the last of them must not ask the
    // application to quit.
    application.setQuitOnLastWindowClosed(false);

    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_test.moc"
