// The application object: start-up, the event loop and its error guard.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/exceptions.h"

namespace valutrix {

class TApplication : public QApplication {
    Q_OBJECT

public:
    // Qt is given only the program's name: every command-line argument is
    // ignored, Qt's own (-platform, -reverse, -style...) included; Qt can
    // still be configured through its environment variables. Derives the
    // title from the executable's name, sets the program's icon and reports
    // the project's version as applicationVersion(). From then on SIGTERM,
    // SIGHUP and SIGINT end the event loop (end_signals.h).
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The title derived from the executable's file name (title.h).
    const QString& Title() const { return title_; }

    // The start-up guard: prepares the floating-point unit and the decimal
    // mark, then runs `startUp` (create the window, run the event loop). An
    // error that escapes it is shown in the error dialog, whatever it is: an
    // EAbort too, and an error object outside the Exception family as an
    // empty message. Returns 0, the program's exit code, in every case.
    int Start(const std::function<void()>& startUp);

    // Creates a window of class Form into `reference`; the first one created
    // becomes the main window. If construction fails, `reference` is null and
    // the error passes on. The application owns its windows.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main window and runs the event loop until it is closed.
    void Run();

    // Shows `error` in the error dialog with Title() as caption: the one way
    // in which the start-up guard and the event guard show an Exception.
    void ShowException(const Exception& error) const;

    // Guards every event: an error that a handler raises while the event is
    // delivered is reported (an EAbort silently dropped, any other Exception
    // in the error dialog, anything else in the fallback box) and the program
    // goes on.
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // A locale change reported by Qt re-reads the decimal mark.
    bool event(QEvent* event) override;

private:
    void ReportLoopError(const std::exception_ptr& error) const;

    QString title_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    QWidget* mainForm_ = nullptr;
};

template <class Form>
void TApplication::CreateForm(Form*& reference) {
    reference = nullptr;
    auto form = std::make_unique<Form>();
    reference = form.get();
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

}  // namespace valutrix
