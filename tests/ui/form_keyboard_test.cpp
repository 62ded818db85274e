// Focus and keys in the shown converter window.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <utility>

#include "tests/ui/shown_form.h"
#include "ui/form1.h"
#include "ui/handler_guard.h"

namespace {

// A key with its modifiers, for the tables.
struct Key {
    Qt::Key key;
    // Defaults to none, so Key{Qt::Key_Tab} is a plain Tab.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

}  // namespace

// Lets Key be a Qt Test data column and a QFETCH target.
Q_DECLARE_METATYPE(Key)

class FormKeyboardTest : public ShownFormTest {
    Q_OBJECT

private slots:
    void firstActivationFocusesTheButton();
    void focusMoves_data();
    void focusMoves();
    void enterAndSpaceClickOnlyTheFocusedButton_data();
    void enterAndSpaceClickOnlyTheFocusedButton();
    void focusedButtonIsDrawnAsDefault();
    void keyboardEntrySelectsTheWholeText_data();
    void keyboardEntrySelectsTheWholeText();
    void mouseEntrySelectsNothing();
    void upAndDownMoveTheCaretAsLeftAndRight_data();
    void upAndDownMoveTheCaretAsLeftAndRight();
    void selectionIsHiddenWhileTheWindowIsInactive();
    void rightClickOpensTheStandardMenuLeftToRight_data();
    void rightClickOpensTheStandardMenuLeftToRight();

private:
    // Any control by object name; null if none has it.
    QWidget* Widget(const QString& name) const { return form->findChild<QWidget*>(name); }
};

// Runs with no setup of its own, so it checks the focus the fixture's shown window starts with;
// the focus tables below start from this button.
void FormKeyboardTest::firstActivationFocusesTheButton() {
    QCOMPARE(QApplication::focusWidget(), form->btnConverti);
    QVERIFY(form->edtLire->text().isEmpty());
    QVERIFY(form->edtEuro->text().isEmpty());
}

// Each list names the control expected to hold focus after each successive press, starting from
// the button.
void FormKeyboardTest::focusMoves_data() {
    QTest::addColumn<Key>("key");
    QTest::addColumn<QStringList>("focusAfterEachPress");

    const QString button = QStringLiteral("btnConverti");
    const QString lire = QStringLiteral("edtLire");
    const QString euro = QStringLiteral("edtEuro");
    // Tab cycles button, lire, euro and back; the fourth press shows the cycle repeats.
    QTest::newRow("Tab") << Key{Qt::Key_Tab} << QStringList{lire, euro, button, lire};
    QTest::newRow("Shift+Tab") << Key{Qt::Key_Tab, Qt::ShiftModifier}
                               << QStringList{euro, lire, button, euro};
    // Backtab with Shift must act as Shift+Tab.
    QTest::newRow("Backtab") << Key{Qt::Key_Backtab, Qt::ShiftModifier}
                             << QStringList{euro, lire, button, euro};
    // Ctrl+Tab and Alt+Tab leave focus on the button.
    QTest::newRow("Ctrl+Tab") << Key{Qt::Key_Tab, Qt::ControlModifier}
                              << QStringList{button, button};
    QTest::newRow("Alt+Tab") << Key{Qt::Key_Tab, Qt::AltModifier} << QStringList{button, button};
    // From the button the arrows move the focus; in a field they move the caret.
    QTest::newRow("Right") << Key{Qt::Key_Right} << QStringList{lire, lire};
    QTest::newRow("Down") << Key{Qt::Key_Down} << QStringList{lire, lire};
    QTest::newRow("Left") << Key{Qt::Key_Left} << QStringList{euro, euro};
    QTest::newRow("Up") << Key{Qt::Key_Up} << QStringList{euro, euro};
    // Escape neither moves focus nor, as the checks after the loop show, closes the window.
    QTest::newRow("Escape") << Key{Qt::Key_Escape} << QStringList{button};
}

void FormKeyboardTest::focusMoves() {
    QFETCH(Key, key);
    QFETCH(QStringList, focusAfterEachPress);

    for (const QString& expected : focusAfterEachPress) {
        // Each press goes to whatever holds focus now, so a row walks through the controls in
        // turn.
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
    QVERIFY(form->isVisible());
    // No key in any row may have written into the fields.
    QVERIFY(form->edtLire->text().isEmpty());
    QVERIFY(form->edtEuro->text().isEmpty());
}

void FormKeyboardTest::enterAndSpaceClickOnlyTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Key>("key");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Return on the button") << "btnConverti" << Key{Qt::Key_Return} << 1;
    QTest::newRow("Enter on the button")
        << "btnConverti" << Key{Qt::Key_Enter, Qt::KeypadModifier} << 1;
    QTest::newRow("Space on the button") << "btnConverti" << Key{Qt::Key_Space} << 1;
    QTest::newRow("Escape on the button") << "btnConverti" << Key{Qt::Key_Escape} << 0;
    // Return, Enter and Escape in a field must not click the button, although it is autoDefault.
    QTest::newRow("Return in lire") << "edtLire" << Key{Qt::Key_Return} << 0;
    QTest::newRow("Enter in euro") << "edtEuro" << Key{Qt::Key_Enter, Qt::KeypadModifier} << 0;
    QTest::newRow("Escape in lire") << "edtLire" << Key{Qt::Key_Escape} << 0;
}

void FormKeyboardTest::enterAndSpaceClickOnlyTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(Key, key);
    QFETCH(int, clicks);

    form->edtLire->setText(QStringLiteral("1000"));  // Convert would write euro
    QWidget* target = Widget(focus);
    target->setFocus(Qt::OtherFocusReason);
    QSignalSpy clicked(form->btnConverti, &QPushButton::clicked);

    // The key goes straight to the focused control, so only that control's handling is tested.
    QTest::keyClick(target, key.key, key.modifiers);

    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(form->edtLire->text(), QStringLiteral("1000"));
    // One click converts the 1000 lire and the test expects 0,52 in the euro field; with no click
    // the euro field stays empty.
    QCOMPARE(form->edtEuro->text(), clicks ? QStringLiteral("0,52") : QString());
    // TakeHandlerException must yield a false value after the key, clicked or not.
    QVERIFY(!valutrix::TakeHandlerException());
    // Focus stays on the control that got the key.
    QCOMPARE(QApplication::focusWidget(), target);
}

// The autoDefault button is default while it has focus: Tab to edtLire takes that away and
// Shift+Tab from edtLire gives it back.
void FormKeyboardTest::focusedButtonIsDrawnAsDefault() {
    QVERIFY(form->btnConverti->isDefault());
    QTest::keyClick(form->btnConverti, Qt::Key_Tab);
    QVERIFY(!form->btnConverti->isDefault());
    QTest::keyClick(form->edtLire, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(form->btnConverti->isDefault());
}

void FormKeyboardTest::keyboardEntrySelectsTheWholeText_data() {
    QTest::addColumn<Key>("key");
    QTest::addColumn<QString>("entered");

    QTest::newRow("Tab") << Key{Qt::Key_Tab} << "edtLire";
    QTest::newRow("Shift+Tab") << Key{Qt::Key_Tab, Qt::ShiftModifier} << "edtEuro";
    QTest::newRow("Right") << Key{Qt::Key_Right} << "edtLire";
    QTest::newRow("Up") << Key{Qt::Key_Up} << "edtEuro";
}

void FormKeyboardTest::keyboardEntrySelectsTheWholeText() {
    QFETCH(Key, key);
    QFETCH(QString, entered);

    form->edtLire->setText(QStringLiteral("12345"));
    form->edtEuro->setText(QStringLiteral("6,78"));
    // Every row enters a field from the button, by Tab or by an arrow key.
    QTest::keyClick(form->btnConverti, key.key, key.modifiers);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(field);
    QCOMPARE(field->objectName(), entered);
    // A field entered by keyboard has its whole text selected.
    QCOMPARE(field->selectedText(), field->text());

    // Typing replaces the old amount.
    QTest::keyClicks(field, QStringLiteral("9"));
    QCOMPARE(field->text(), QStringLiteral("9"));
}

void FormKeyboardTest::mouseEntrySelectsNothing() {
    form->edtLire->setText(QStringLiteral("12345"));
    form->edtLire->repaint();  // lays the text out, as the user sees it before clicking
    // Inside the text, which lies flush right.
    const QPoint click(form->edtLire->width() - 16, form->edtLire->height() / 2);
    const int caretThere = form->edtLire->cursorPositionAt(click);
    QVERIFY(caretThere > 0 && caretThere < 5);

    QTest::mouseClick(form->edtLire, Qt::LeftButton, Qt::NoModifier, click);
    QCOMPARE(QApplication::focusWidget(), form->edtLire);
    QVERIFY(!form->edtLire->hasSelectedText());
    // The caret lands where the click was, with nothing selected as a keyboard entry would.
    QCOMPARE(form->edtLire->cursorPosition(), caretThere);
}

void FormKeyboardTest::upAndDownMoveTheCaretAsLeftAndRight_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretBefore");
    QTest::addColumn<Key>("key");
    QTest::addColumn<Key>("sameAs");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<QString>("selected");

    // The fields are right to left: Left moves the caret towards the end of
    // the text, Right towards its start, and Up and Down follow them.
    const Key up{Qt::Key_Up}, down{Qt::Key_Down}, left{Qt::Key_Left}, right{Qt::Key_Right};
    // From caret 2 in 12345, Up acts as Left and moves to 3; Down acts as Right and moves to 1.
    QTest::newRow("Up, lire") << "edtLire"
                              << "12345" << 2 << up << left << 3 << "";
    QTest::newRow("Down, lire") << "edtLire"
                                << "12345" << 2 << down << right << 1 << "";
    QTest::newRow("Up, euro") << "edtEuro"
                              << "6,78" << 1 << up << left << 2 << "";
    QTest::newRow("Down, euro") << "edtEuro"
                                << "6,78" << 1 << down << right << 0 << "";
    // At either end the caret has nowhere further to go and stays put.
    QTest::newRow("Up at the end") << "edtLire"
                                   << "12345" << 5 << up << left << 5 << "";
    QTest::newRow("Down at the start") << "edtLire"
                                       << "12345" << 0 << down << right << 0 << "";
    // Shift+Up from 2 selects the character at index 2, the 3; Shift+Down from 3 in 6,78 selects
    // the 7.
    QTest::newRow("Shift+Up selects") << "edtLire"
                                      << "12345" << 2 << Key{Qt::Key_Up, Qt::ShiftModifier}
                                      << Key{Qt::Key_Left, Qt::ShiftModifier} << 3 << "3";
    QTest::newRow("Shift+Down selects") << "edtEuro"
                                        << "6,78" << 3 << Key{Qt::Key_Down, Qt::ShiftModifier}
                                        << Key{Qt::Key_Right, Qt::ShiftModifier} << 2 << "7";
    // Ctrl+Up from 0 in 12 345 jumps to 3, the start of the next word; Ctrl+Down from 6 comes back
    // to 3.
    QTest::newRow("Ctrl+Up by word") << "edtEuro"
                                     << "12 345" << 0 << Key{Qt::Key_Up, Qt::ControlModifier}
                                     << Key{Qt::Key_Left, Qt::ControlModifier} << 3 << "";
    QTest::newRow("Ctrl+Down by word") << "edtEuro"
                                       << "12 345" << 6 << Key{Qt::Key_Down, Qt::ControlModifier}
                                       << Key{Qt::Key_Right, Qt::ControlModifier} << 3 << "";
}

void FormKeyboardTest::upAndDownMoveTheCaretAsLeftAndRight() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, caretBefore);
    QFETCH(Key, key);
    QFETCH(Key, sameAs);
    QFETCH(int, caretAfter);
    QFETCH(QString, selected);

    auto* target = form->findChild<QLineEdit*>(field);
    target->setText(text);
    target->setFocus(Qt::OtherFocusReason);
    // Clears the selection and restores the caret before each press so both keys start alike, and
    // returns the caret and selected text after it.
    const auto press = [&](const Key& k) {
        target->deselect();
        target->setCursorPosition(caretBefore);
        QTest::keyClick(target, k.key, k.modifiers);
        return std::make_pair(target->cursorPosition(), target->selectedText());
    };

    // The Left or Right key runs first, so the arrow behaviour and the row's numbers are both
    // checked against one result.
    const auto mirrored = press(sameAs);
    const auto moved = press(key);
    QCOMPARE(moved.first, caretAfter);
    QCOMPARE(moved.second, selected);
    QCOMPARE(moved, mirrored);
    // The caret moved inside the field; the focus stayed there.
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(target->text(), text);
}

void FormKeyboardTest::selectionIsHiddenWhileTheWindowIsInactive() {
    form->edtLire->setText(QStringLiteral("12345"));
    // Tab from the button enters edtLire and selects all of it.
    QTest::keyClick(form->btnConverti, Qt::Key_Tab);
    QVERIFY(form->edtLire->hasSelectedText());

    QWidget other;
    // A separate small window, placed apart from the form, takes activation from it.
    other.setGeometry(500, 400, 50, 50);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(form->edtLire->hasSelectedText());
    // The selection still exists while the form is inactive, yet the field draws the same with it
    // as without it, so it is not shown.
    const QImage selected = form->edtLire->grab().toImage();

    form->edtLire->deselect();
    const QImage unselected = form->edtLire->grab().toImage();
    QCOMPARE(selected, unselected);

    // Reactivating the form gives focus back to edtLire, where it was.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), form->edtLire);
}

void FormKeyboardTest::rightClickOpensTheStandardMenuLeftToRight_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("lire") << "edtLire";
    QTest::newRow("euro") << "edtEuro";
}

void FormKeyboardTest::rightClickOpensTheStandardMenuLeftToRight() {
    QFETCH(QString, field);
    auto* target = form->findChild<QLineEdit*>(field);
    target->setText(QStringLiteral("12345"));
    const QPoint click = target->geometry().center();

    // As the window system delivers it, so that Qt makes the menu event.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier, click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // qt_edit_menu is the object name QLineEdit gives its own standard context menu, so the
    // standard menu is the one that opened.
    QCOMPARE(menu->objectName(), QStringLiteral("qt_edit_menu"));
    // The menu runs left to right although the field is right to left.
    QCOMPARE(menu->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(QApplication::focusWidget(), target);
    // It opens at the click, to the right of it.
    QVERIFY(menu->geometry().left() >= form->mapToGlobal(click).x() - 1);
    menu->close();
    // Closing the menu without a choice leaves the text untouched.
    QCOMPARE(target->text(), QStringLiteral("12345"));
}

QTEST_MAIN(FormKeyboardTest)
#include "form_keyboard_test.moc"
