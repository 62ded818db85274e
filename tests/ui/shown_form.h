// The shown converter window that the Qt tests of the window drive. Before
// each test function: a new TForm1, shown and active, with ',' as the
// decimal mark. After it: the window is gone, and no failure of a handler may
// be left parked. A test that expects a failure takes it itself
// (TakeHandlerException); one that nobody took would otherwise be dropped
// unseen with the next window.
#pragma once

#include <QObject>
#include <QString>
#include <QTest>
#include <exception>
#include <memory>

#include "core/exceptions.h"
#include "core/extended.h"
#include "core/locale_state.h"
#include "ui/form1.h"
#include "ui/handler_guard.h"

class ShownFormTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<valutrix::TForm1> form;

    // What a parked failure says, for the report of the test that left it.
    static QString Describe(const std::exception_ptr& parked) {
        try {
            std::rethrow_exception(parked);
        } catch (const valutrix::Exception& e) {
            return QString::fromStdString(e.Message());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("an error object outside the Exception family");
        }
    }

protected slots:
    void initTestCase() {
        // Euro texts are read by the environment's numeric conventions first;
        // the C locale's are the same on every machine.
        qputenv("LC_ALL", "C");
        valutrix::InitFloatingPoint();
    }

    void init() {
        valutrix::SetDecimalMark(',');
        form = std::make_unique<valutrix::TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        // Taken before the window goes: under the program's TApplication the
        // events of its destruction would collect the failure and show it in
        // an error dialog instead.
        const std::exception_ptr parked = valutrix::TakeHandlerException();
        form.reset();
        if (parked)
            QFAIL(qPrintable(
                QStringLiteral("a handler failure was left parked: ") + Describe(parked)));
    }
};
