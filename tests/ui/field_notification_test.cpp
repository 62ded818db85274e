// The change notifications of the amount fields on which the direction flag
// rests: an assignment of equal text is silent, any other assignment notifies
// once and at once, every user edit notifies, creating the window is silent.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "ui/form1.h"

using valutrix::TForm1;

namespace {

using Edit = std::function<void(QLineEdit*)>;

// Sends one press and release of key to field, so each call is a single user keystroke;
// QTest::keyClicks is used where a string of characters is typed.
void Press(QLineEdit* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(field, key, modifiers);
}

}  // namespace

// Registers Edit with the meta-type system, which QTest::addColumn<Edit> and QFETCH need to store
// and fetch the lambdas of userEdit_data.
Q_DECLARE_METATYPE(Edit)

class FieldNotificationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creatingAndShowingTheWindowNotifiesNothing();
    void assignment_data();
    void assignment();
    void userEdit_data();
    void userEdit();

private:
    // Looks a field up by object name, as the data tables give it; an unknown name yields null.
    QLineEdit* Field(const QString& name) const { return form->findChild<QLineEdit*>(name); }
    // Returns the amount field that is not field; any widget other than edtLire, null included,
    // maps to edtLire.
    QLineEdit* OtherField(const QLineEdit* field) const {
        return field == form->edtLire ? form->edtEuro : form->edtLire;
    }

    // Replaced by init and reset by cleanup, so no window outlives its test row.
    std::unique_ptr<TForm1> form;
};

// Qt Test runs this before every test function and every data row, so each row starts from a fresh
// window that is shown and active before any key or focus event is sent.
void FieldNotificationTest::init() {
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void FieldNotificationTest::cleanup() { form.reset(); }

void FieldNotificationTest::creatingAndShowingTheWindowNotifiesNothing() {
    // Whichever flag value is current must survive a new window: a change
    // handler of either field would overwrite one of the two.
    for (QLineEdit* lastEdited : {form->edtLire, form->edtEuro}) {
        // Appending a digit always changes the text, so the field notifies and the test expects
        // valutrix::fromLire to point at it: true after edtLire, false after edtEuro.
        lastEdited->setText(lastEdited->text() + QLatin1Char('1'));
        const bool before = valutrix::fromLire;
        QCOMPARE(before, lastEdited == form->edtLire);

        // The second window shares the one valutrix::fromLire with the first, so building it and
        // showing it are each checked for a stray change.
        TForm1 another;
        QCOMPARE(valutrix::fromLire, before);
        another.show();
        QVERIFY(QTest::qWaitForWindowExposed(&another));
        QCOMPARE(valutrix::fromLire, before);
        // Its fields start empty, so no text was assigned to them that could have notified.
        QVERIFY(another.edtLire->text().isEmpty());
        QVERIFY(another.edtEuro->text().isEmpty());
    }
}

// Texts are compared as plain strings: a different decimal separator, letter case or trailing
// blank counts as a change, and only identical text, empty included, is silent.
void FieldNotificationTest::assignment_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<int>("notifications");

    QTest::newRow("equal text") << "edtEuro"
                                << "0,52"
                                << "0,52" << 0;
    QTest::newRow("equal text, lire") << "edtLire"
                                      << "1007"
                                      << "1007" << 0;
    QTest::newRow("empty to empty") << "edtEuro"
                                    << ""
                                    << "" << 0;
    QTest::newRow("point for comma") << "edtEuro"
                                     << "0,52"
                                     << "0.52" << 1;
    QTest::newRow("case differs") << "edtLire"
                                  << "1e3"
                                  << "1E3" << 1;
    QTest::newRow("one more digit") << "edtLire"
                                    << "5"
                                    << "55" << 1;
    QTest::newRow("trailing blank") << "edtEuro"
                                    << "5"
                                    << "5 " << 1;
    QTest::newRow("cleared") << "edtEuro"
                             << "5"
                             << "" << 1;
    QTest::newRow("filled") << "edtLire"
                            << ""
                            << "96814" << 1;
}

// Points the flag away from the target, then assigns once and checks the count of textChanged
// signals and that the flag moved to the target only when a signal fired.
void FieldNotificationTest::assignment() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, assigned);
    QFETCH(int, notifications);

    QLineEdit* target = Field(field);
    // Assigned before the spy exists, so setting the starting text is not counted.
    target->setText(before);
    OtherField(target)->setText(QStringLiteral("x"));  // the other field changed last
    // Example: in the row point for comma the target is edtEuro, so otherIsLire is true; the
    // assignment notifies once and the flag must end false.
    const bool otherIsLire = OtherField(target) == form->edtLire;
    QCOMPARE(valutrix::fromLire, otherIsLire);

    QSignalSpy changed(target, &QLineEdit::textChanged);
    target->setText(assigned);

    // Synchronous: the handler has run (or not) when setText returns.
    QCOMPARE(changed.count(), notifications);
    QCOMPARE(valutrix::fromLire, notifications ? !otherIsLire : otherIsLire);
    // The field must hold exactly the assigned text, trailing blank and case included.
    QCOMPARE(target->text(), assigned);
}

void FieldNotificationTest::userEdit_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Edit>("prepare");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("notifications");

    // Preparations that place the caret or selection before the edit: toEnd and selectAll go
    // through keys, toStart sets the position directly.
    const Edit nothing = [](QLineEdit*) {};
    const Edit toEnd = [](QLineEdit* f) { Press(f, Qt::Key_End); };
    const Edit toStart = [](QLineEdit* f) { f->setCursorPosition(0); };
    const Edit selectAll = [](QLineEdit* f) { Press(f, Qt::Key_A, Qt::ControlModifier); };

    // End puts the caret after 100, so the typed 0 gives 1000 with one notification.
    QTest::newRow("typing") << "edtLire"
                            << "100" << toEnd
                            << Edit([](QLineEdit* f) { QTest::keyClicks(f, "0"); }) << "1000" << 1;
    QTest::newRow("backspace") << "edtEuro"
                               << "0,52" << toEnd
                               << Edit([](QLineEdit* f) { Press(f, Qt::Key_Backspace); }) << "0,5"
                               << 1;
    // The caret sits at logical position 0 of -1, so Delete removes the minus sign and leaves 1,
    // although the field is drawn right to left.
    QTest::newRow("delete") << "edtLire"
                            << "-1" << toStart
                            << Edit([](QLineEdit* f) { Press(f, Qt::Key_Delete); }) << "1" << 1;
    // The clipboard is set inside the edit step, so what Ctrl+V pastes does not depend on an
    // earlier row.
    QTest::newRow("paste") << "edtEuro"
                           << "" << nothing << Edit([](QLineEdit* f) {
                                  QGuiApplication::clipboard()->setText(QStringLiteral("50"));
                                  Press(f, Qt::Key_V, Qt::ControlModifier);
                              })
                           << "50" << 1;
    QTest::newRow("cut") << "edtLire"
                         << "1000" << selectAll
                         << Edit([](QLineEdit* f) { Press(f, Qt::Key_X, Qt::ControlModifier); })
                         << "" << 1;
    // setText clears the undo history of a QLineEdit, so prepare types a 7 (10 becomes 107) to
    // give Ctrl+Z something to revert; that typing happens before the spy and is not counted.
    QTest::newRow("undo") << "edtLire"
                          << "10" << Edit([](QLineEdit* f) {
                                 Press(f, Qt::Key_End);
                                 QTest::keyClicks(f, "7");
                             })
                          << Edit([](QLineEdit* f) { Press(f, Qt::Key_Z, Qt::ControlModifier); })
                          << "10" << 1;
    // A user edit notifies even when it leaves the text as it was.
    QTest::newRow("typing over the same character")
        << "edtEuro"
        << "5" << selectAll << Edit([](QLineEdit* f) { QTest::keyClicks(f, "5"); }) << "5" << 1;
    // keyClicks sends one key per character, so three characters give three notifications.
    QTest::newRow("several keystrokes")
        << "edtLire"
        << "" << nothing << Edit([](QLineEdit* f) { QTest::keyClicks(f, "abc"); }) << "abc" << 3;
    // A key that changes nothing is no change.
    QTest::newRow("backspace at the start")
        << "edtEuro"
        << "5" << toStart << Edit([](QLineEdit* f) { Press(f, Qt::Key_Backspace); }) << "5" << 0;
    // Home only moves the caret, so nothing is signalled and the flag stays with the other field.
    QTest::newRow("caret movement")
        << "edtLire"
        << "123" << toEnd << Edit([](QLineEdit* f) { Press(f, Qt::Key_Home); }) << "123" << 0;
}

void FieldNotificationTest::userEdit() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(Edit, prepare);
    QFETCH(Edit, edit);
    QFETCH(QString, after);
    QFETCH(int, notifications);

    QLineEdit* target = Field(field);
    target->setText(before);
    // The field takes focus before prepare so its keystrokes act on a focused field, as a user's
    // would.
    target->setFocus(Qt::OtherFocusReason);
    prepare(target);
    // Assigned after prepare, whose own edits may have pointed the flag at the target, so every
    // row starts with the flag on the other field.
    OtherField(target)->setText(QStringLiteral("x"));
    const bool otherIsLire = OtherField(target) == form->edtLire;
    QCOMPARE(valutrix::fromLire, otherIsLire);

    QSignalSpy changed(target, &QLineEdit::textChanged);
    edit(target);

    QCOMPARE(target->text(), after);
    QCOMPARE(changed.count(), notifications);
    QCOMPARE(valutrix::fromLire, notifications ? !otherIsLire : otherIsLire);
}

QTEST_MAIN(FieldNotificationTest)
#include "field_notification_test.moc"
