#include "app/application.h"

#include <cxxabi.h>

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <optional>
#include <string>
#include <typeinfo>

#include "app/end_signals.h"
#include "app/error_dialog.h"
#include "app/title.h"
#include "core/amount_text.h"
#include "core/extended.h"
#include "core/message.h"
#include "ui/handler_guard.h"

// The icon is compiled in: reading it from a file or resource would make Qt
// load every image-format plugin at start-up to find the one for XPM.
#include "assets/valutrix.xpm"

#ifndef VALUTRIX_VERSION
#error "VALUTRIX_VERSION is set by app/CMakeLists.txt from the project version"
#endif

namespace valutrix {

namespace {

// QApplication keeps references to the argument count and vector for its
// whole life; these hold the program's name alone.
int programArgc = 1;
char* programArgv[] = {nullptr, nullptr};

int& ProgramNameOnly(int argc, char** argv) {
    static char fallbackName[] = "valutrix";
    programArgv[0] = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
    return programArgc;
}

QString ClassNameOf(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// "Exception <class> in module <executable> at <address>.\n<message>\n".
// C++ keeps no record of where an exception was raised, so the address is
// always zero.
QString FallbackText(const QString& className, const std::string& message) {
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4\n")
        .arg(className, module, QStringLiteral("%1").arg(0, 16, 16, QLatin1Char('0')),
            QString::fromStdString(MessageWithFullStop(message)));
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(ProgramNameOnly(argc, argv), programArgv),
      title_(ApplicationTitleFromPath(applicationFilePath())) {
    setWindowIcon(QIcon(QPixmap(valutrix_xpm)));
    setApplicationVersion(QStringLiteral(VALUTRIX_VERSION));
    // Lets the desktop match the window to the installed desktop entry.
    setDesktopFileName(QStringLiteral(VALUTRIX_APP_ID));
    new EndSignalWatcher(this);
}

TApplication::~TApplication() {
    // The windows go before the application object that they need.
    mainForm_ = nullptr;
    forms_.clear();
}

int TApplication::Start(const std::function<void()>& startUp) {
    std::optional<std::string> failure;
    try {
        InitFloatingPoint();
        RefreshDecimalMark();
        startUp();
    } catch (const Exception& error) {
        failure = error.Message();
    } catch (...) {
        failure = std::string();
    }
    if (!failure) {
        // A handler that ran outside any event (none should) left its error
        // here; it is reported like one in the loop.
        if (std::exception_ptr parked = TakeHandlerException()) ReportLoopError(parked);
    } else {
        ShowException(Exception(*failure));
    }
    return 0;
}

void TApplication::Run() {
    if (!mainForm_) return;
    mainForm_->show();
    exec();
}

void TApplication::ShowException(const Exception& error) const {
    ShowErrorDialog(title_, error.Message());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    std::exception_ptr error;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) error = TakeHandlerException();
    if (error) ReportLoopError(error);
    return handled;
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) RefreshDecimalMark();
    return QApplication::event(event);
}

void TApplication::ReportLoopError(const std::exception_ptr& error) const {
    // A mouse grab of the failed handler's control would outlast the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

    // Only the text is kept: the box runs after the exception is gone.
    std::optional<std::string> message;
    QString fallback;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& failure) {
        message = failure.Message();
    } catch (const std::exception& failure) {
        fallback = FallbackText(ClassNameOf(typeid(failure)), failure.what());
    } catch (...) {
        fallback = FallbackText(QStringLiteral("unknown"), std::string());
    }
    if (message) ShowException(Exception(*message));
    else ShowFallbackBox(fallback);
}

}  // namespace valutrix
