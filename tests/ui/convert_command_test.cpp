// The Convert command driven through the shown window: typing into the
// fields, clicking the button, reading the fields and the direction flag.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>
#include <typeinfo>

#include "core/exceptions.h"
#include "core/variant.h"
#include "tests/ui/shown_form.h"
#include "ui/form1.h"
#include "ui/handler_guard.h"

namespace {

// What a failed Convert left for the application's error report.
struct Failure {
    std::string type;  // the exception's class
    std::string message;
};

// Takes the exception parked by the handler guard, if any, and names it. The handlers are tried in
// the order written, so a class listed earlier is reported before the valutrix::Exception handler
// can match it. An exception outside the family gives 'not of the family' with an empty message.
std::optional<Failure> TakeFailure() {
    std::exception_ptr parked = valutrix::TakeHandlerException();
    if (!parked) return std::nullopt;
    try {
        std::rethrow_exception(parked);
    } catch (const valutrix::EConvertError& e) {
        return Failure{"EConvertError", e.Message()};
    } catch (const valutrix::EVariantError& e) {
        return Failure{"EVariantError", e.Message()};
    } catch (const valutrix::EInvalidOp& e) {
        return Failure{"EInvalidOp", e.Message()};
    } catch (const valutrix::EOverflow& e) {
        return Failure{"EOverflow", e.Message()};
    } catch (const valutrix::Exception& e) {
        return Failure{"Exception", e.Message()};
    } catch (...) {
        return Failure{"not of the family", ""};
    }
}

}  // namespace

class ConvertCommandTest : public ShownFormTest {
    Q_OBJECT

private slots:
    // Runs first: the flag's start value exists only once per process.
    void atStartConvertReadsTheEmptyEuroFieldAndChangesNothing();

    void convertingBackAndForth();
    void anEditThatRestoresTheTextStillCountsAsAChange();
    void theFieldEditedLastDecides();
    // Each _data slot fills the rows for the slot of the same name, and QtTest runs that slot once
    // per row.
    void anEqualResultLeavesTheTargetUntouched_data();
    void anEqualResultLeavesTheTargetUntouched();
    void conversions_data();
    void conversions();
    void failuresChangeNothing_data();
    void failuresChangeNothing();

private:
    // Replaces the field's text by typing, as a user would: click, select
    // all, type.
    void Type(QLineEdit* field, const QString& text);
    // These helpers are declared outside the slots sections, so QtTest does not run them as test
    // functions.
    std::optional<Failure> PressConvert();
};

void ConvertCommandTest::Type(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    // Ctrl+A selects the whole text so that the characters typed next replace it instead of being
    // inserted.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        // Emptied by an edit even when it was empty already.
        QTest::keyClicks(field, QStringLiteral("0"));
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field, text);
    }
}

std::optional<Failure> ConvertCommandTest::PressConvert() {
    // The parked exception is collected right after the click, so any failure belongs to this
    // press.
    QTest::mouseClick(form->btnConverti, Qt::LeftButton);
    return TakeFailure();
}

// Both fields start empty and fromLire is false, so Convert reads the euro field. Its empty text
// fails as EVariantError, whereas an empty lire field in failuresChangeNothing fails as
// EConvertError.
void ConvertCommandTest::atStartConvertReadsTheEmptyEuroFieldAndChangesNothing() {
    QVERIFY(!valutrix::fromLire);
    QSignalSpy lireChanged(form->edtLire, &QLineEdit::textChanged);
    for (int press = 0; press < 2; ++press) {
        const std::optional<Failure> failure = PressConvert();
        QVERIFY(failure);
        QCOMPARE(failure->type, std::string("EVariantError"));
        QCOMPARE(failure->message,
            std::string("Could not convert variant of type (String) into type (Double)"));
        QVERIFY(form->edtLire->text().isEmpty());
        QVERIFY(form->edtEuro->text().isEmpty());
        QVERIFY(!valutrix::fromLire);
    }
    // A failed conversion wrote nothing, so the lire field never changed.
    QCOMPARE(lireChanged.count(), 0);
}

// Each successful press writes the other field, and that write makes the written field the source
// for the next press, so the presses alternate direction until the texts agree.
void ConvertCommandTest::convertingBackAndForth() {
    Type(form->edtLire, QStringLiteral("1000"));
    QVERIFY(valutrix::fromLire);

    QVERIFY(!PressConvert());
    QCOMPARE(form->edtEuro->text(), QStringLiteral("0,52"));
    QVERIFY(!valutrix::fromLire);  // writing euro made it the source

    QVERIFY(!PressConvert());
    QCOMPARE(form->edtLire->text(), QStringLiteral("1007"));  // 0.52 * 1936.27
    QVERIFY(valutrix::fromLire);

    // 1007 lire give 0,52 again: equal text, so no write and no change event;
    // the direction stays, and every further press repeats it.
    QSignalSpy euroChanged(form->edtEuro, &QLineEdit::textChanged);
    QSignalSpy lireChanged(form->edtLire, &QLineEdit::textChanged);
    for (int press = 0; press < 2; ++press) {
        QVERIFY(!PressConvert());
        QCOMPARE(form->edtLire->text(), QStringLiteral("1007"));
        QCOMPARE(form->edtEuro->text(), QStringLiteral("0,52"));
        QVERIFY(valutrix::fromLire);
    }
    QCOMPARE(euroChanged.count(), 0);
    QCOMPARE(lireChanged.count(), 0);
}

void ConvertCommandTest::anEditThatRestoresTheTextStillCountsAsAChange() {
    Type(form->edtLire, QStringLiteral("1000"));
    QVERIFY(!PressConvert());  // euro 0,52, direction euro to lire
    QVERIFY(!PressConvert());  // lire 1007, direction lire to euro
    QVERIFY(valutrix::fromLire);

    // A character typed into euro and deleted again: same text, yet euro is
    // now the field changed last.
    QTest::mouseClick(form->edtEuro, Qt::LeftButton);
    // End puts the caret after the text, so the 9 is appended and the Backspace removes exactly
    // it.
    QTest::keyClick(form->edtEuro, Qt::Key_End);
    QTest::keyClicks(form->edtEuro, QStringLiteral("9"));
    QTest::keyClick(form->edtEuro, Qt::Key_Backspace);
    QCOMPARE(form->edtEuro->text(), QStringLiteral("0,52"));
    QVERIFY(!valutrix::fromLire);

    // So Convert goes from euro, whose 0,52 gives the 1007 already there.
    QSignalSpy lireChanged(form->edtLire, &QLineEdit::textChanged);
    QVERIFY(!PressConvert());
    QCOMPARE(lireChanged.count(), 0);
    // The equal result is not written, so the direction set by the edit stays euro to lire.
    QVERIFY(!valutrix::fromLire);
}

// Both fields are typed before the press. The later Type sets the direction, and the earlier
// field's text is overwritten by the result.
void ConvertCommandTest::theFieldEditedLastDecides() {
    Type(form->edtLire, QStringLiteral("1000"));
    Type(form->edtEuro, QStringLiteral("50"));
    QVERIFY(!PressConvert());
    QCOMPARE(form->edtLire->text(), QStringLiteral("96814"));
    QCOMPARE(form->edtEuro->text(), QStringLiteral("50"));

    // Reversing the order makes lire the source, and its 10000 replaces the 1 typed into euro with
    // 5,16.
    Type(form->edtEuro, QStringLiteral("1"));
    Type(form->edtLire, QStringLiteral("10000"));
    QVERIFY(!PressConvert());
    QCOMPARE(form->edtEuro->text(), QStringLiteral("5,16"));
    QCOMPARE(form->edtLire->text(), QStringLiteral("10000"));
}

void ConvertCommandTest::anEqualResultLeavesTheTargetUntouched_data() {
    QTest::addColumn<QString>("target");  // the field that already holds the result
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<int>("selectionStart");  // -1: none, only the caret
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<int>("caret");

    QTest::newRow("euro, caret after the first digit") << "edtEuro"
                                                       << "0,52"
                                                       << "edtLire"
                                                       << "1000" << -1 << 0 << 1;
    QTest::newRow("euro, caret at the start") << "edtEuro"
                                              << "0,52"
                                              << "edtLire"
                                              << "1000" << -1 << 0 << 0;
    // The selection starts at index 1 and is two characters long, selecting ',5' of '0,52'.
    // setSelection leaves the cursor at the selection's end, 1 + 2 = 3.
    QTest::newRow("euro, selection") << "edtEuro"
                                     << "0,52"
                                     << "edtLire"
                                     << "1000" << 1 << 2 << 3;
    QTest::newRow("lire, caret in the middle") << "edtLire"
                                               << "1007"
                                               << "edtEuro"
                                               << "0,52" << -1 << 0 << 2;
    // The whole four-character text is selected, leaving the cursor at 4.
    QTest::newRow("lire, all selected") << "edtLire"
                                        << "1007"
                                        << "edtEuro"
                                        << "0,52" << 0 << 4 << 4;
}

// When Convert computes exactly the text the target already holds, the target's text, caret,
// selection, undo history and the direction flag must all stay as they were.
void ConvertCommandTest::anEqualResultLeavesTheTargetUntouched() {
    QFETCH(QString, target);
    QFETCH(QString, result);
    QFETCH(QString, source);
    QFETCH(QString, sourceText);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(int, caret);

    auto* to = form->findChild<QLineEdit*>(target);
    auto* from = form->findChild<QLineEdit*>(source);
    Type(to, result);  // typed: the field has something to undo
    Type(from, sourceText);
    const bool direction = valutrix::fromLire;
    // Typed last, the source is the field edited last, so the flag must point from it.
    QCOMPARE(direction, from == form->edtLire);

    // Back into the target: caret or selection set, the text untouched.
    to->setFocus(Qt::OtherFocusReason);
    if (selectionStart < 0) to->setCursorPosition(caret);
    else to->setSelection(selectionStart, selectionLength);
    const QString selected = to->selectedText();

    // Clicked without taking the focus, which would drop the selection.
    QSignalSpy changed(to, &QLineEdit::textChanged);
    form->btnConverti->click();
    QVERIFY(!TakeFailure());

    QCOMPARE(to->text(), result);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(valutrix::fromLire, direction);
    QCOMPARE(to->cursorPosition(), caret);
    // QLineEdit reports -1 as selectionStart when nothing is selected, which matches the -1 of the
    // caret-only rows.
    QCOMPARE(to->selectionStart(), selectionStart);
    QCOMPARE(to->selectedText(), selected);
    // Undo still takes back the typing, to the empty field it was.
    QVERIFY(to->isUndoAvailable());
    to->undo();
    QCOMPARE(to->text(), QString());
}

void ConvertCommandTest::conversions_data() {
    QTest::addColumn<QString>("source");  // the field typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<char>("mark");
    QTest::addColumn<QString>("result");  // what the other field then shows

    QTest::newRow("10000 lire") << "edtLire"
                                << "10000" << ',' << "5,16";
    QTest::newRow("10000 lire, point") << "edtLire"
                                       << "10000" << '.' << "5.16";
    QTest::newRow("-1000 lire") << "edtLire"
                                << "-1000" << ',' << "-0,52";
    // -1 lire is expected to show as '0', with no sign and no decimals.
    QTest::newRow("-1 lire") << "edtLire"
                             << "-1" << ',' << "0";
    // Blanks around a lire text are accepted here, while in failuresChangeNothing 'abc ' is
    // reported with its blank.
    QTest::newRow("blanks around") << "edtLire"
                                   << "  1000  " << ',' << "0,52";
    QTest::newRow("50 euro") << "edtEuro"
                             << "50" << ',' << "96814";
    // The same pair of values as in convertingBackAndForth, reached from euro.
    QTest::newRow("0,52 euro") << "edtEuro"
                               << "0,52" << ',' << "1007";
    QTest::newRow("0.52 euro, point") << "edtEuro"
                                      << "0.52" << '.' << "1007";
}

void ConvertCommandTest::conversions() {
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(char, mark);
    QFETCH(QString, result);

    // The mark is set per row. The point rows show that it governs both reading the euro text and
    // writing the euro result.
    valutrix::SetDecimalMark(mark);
    auto* from = form->findChild<QLineEdit*>(source);
    QLineEdit* to = from == form->edtLire ? form->edtEuro : form->edtLire;
    Type(from, typed);

    const std::optional<Failure> failure = PressConvert();
    QVERIFY2(!failure, failure ? failure->message.c_str() : "");
    QCOMPARE(to->text(), result);
    QCOMPARE(from->text(), typed);
    // The field written by the press becomes the source, so the flag is true exactly when lire was
    // written.
    QCOMPARE(valutrix::fromLire, to == form->edtLire);
}

void ConvertCommandTest::failuresChangeNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");

    QTest::newRow("abc lire") << "edtLire"
                              << "abc"
                              << "EConvertError"
                              << "'abc' is not a valid floating point value";
    // The text is read as it is, blanks and all.
    QTest::newRow("abc and a blank") << "edtLire"
                                     << "abc "
                                     << "EConvertError"
                                     << "'abc ' is not a valid floating point value";
    QTest::newRow("empty lire") << "edtLire"
                                << ""
                                << "EConvertError"
                                << "'' is not a valid floating point value";
    QTest::newRow("2e20 lire") << "edtLire"
                               << "2e20"
                               << "EInvalidOp"
                               << "Invalid floating point operation";
    QTest::newRow("1e400 lire") << "edtLire"
                                << "1e400"
                                << "EOverflow"
                                << "Floating point overflow";
    // The same 'abc' that fails as EConvertError from lire fails as EVariantError from euro, with
    // a different message.
    QTest::newRow("abc euro") << "edtEuro"
                              << "abc"
                              << "EVariantError"
                              << "Could not convert variant of type (String) into type (Double)";
    QTest::newRow("5e15 euro") << "edtEuro"
                               << "5e15"
                               << "EInvalidOp"
                               << "Invalid floating point operation";
}

// The target holds a typed '7', so an unchanged text and no textChanged show that a failure writes
// nothing. The flag must also stay on the source after each failed press.
void ConvertCommandTest::failuresChangeNothing() {
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, message);

    auto* from = form->findChild<QLineEdit*>(source);
    QLineEdit* to = from == form->edtLire ? form->edtEuro : form->edtLire;
    Type(to, QStringLiteral("7"));  // content that must survive
    Type(from, typed);
    const bool direction = valutrix::fromLire;
    QCOMPARE(direction, from == form->edtLire);

    QSignalSpy toChanged(to, &QLineEdit::textChanged);
    // The same texts fail the same way every time.
    for (int press = 0; press < 2; ++press) {
        const std::optional<Failure> failure = PressConvert();
        QVERIFY(failure);
        QCOMPARE(QString::fromStdString(failure->type), type);
        QCOMPARE(QString::fromStdString(failure->message), message);
        QCOMPARE(from->text(), typed);
        QCOMPARE(to->text(), QStringLiteral("7"));
        QCOMPARE(valutrix::fromLire, direction);
    }
    QCOMPARE(toChanged.count(), 0);

    // And the window works on afterwards.
    Type(form->edtLire, QStringLiteral("1000"));
    QVERIFY(!PressConvert());
    QCOMPARE(form->edtEuro->text(), QStringLiteral("0,52"));
}

// Expands to main, which creates the application object and runs the slots of ConvertCommandTest
// in declaration order.
QTEST_MAIN(ConvertCommandTest)
#include "convert_command_test.moc"
