// The program as a user starts and ends it: without a display it says so on
// one line and exits 1, and an end signal (log-off, kill, Ctrl+C) ends its
// event loop with exit code 0. Also the display check on its own, with the
// connection attempts replaced.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/display.h"

namespace {

using Environment = std::map<std::string, std::string>;

// The answers that displayCheck gives the display check's two connection tests: a display or
// socket path counts as open only when it is in its set, so an empty Reachable makes every attempt
// fail.
struct Reachable {
    std::set<std::string> x;        // X displays that accept a connection
    std::set<std::string> wayland;  // Wayland socket paths that accept one
};

// The X and Wayland variables of the machine running the test would leak
// into the program: every case starts from none of them.
QProcessEnvironment CleanEnvironment(const QString& runtimeDir) {
    // Start from the whole environment of the test process so that PATH, HOME and the rest still
    // reach the program; only the display variables below are dropped.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    // A relative WAYLAND_DISPLAY such as valutrix-test-none is looked up under this directory: the
    // test's own fresh temporary one, where no compositor listens.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // An empty value, so that the host's platform theme setting does not carry over into the
    // program.
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    // No session bus, and none started on demand: on X11 libdbus would try
    // to launch one, and it keeps a buffer from that attempt which the leak
    // checker of the sanitizer build reports at exit.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

// A line of /proc/<pid>/status such as "SigCgt:\t0000000000004001", as a mask.
std::optional<quint64> StatusMask(qint64 pid, const QByteArray& key) {
    // Reading fails once the process has gone; the caller then sees no mask rather than an error.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().toULongLong(nullptr, 16);
    return std::nullopt;
}

// Signal n is bit n-1 of the caught mask: with 0x4001, bits 0 and 14 are set, so SIGHUP (1) and
// SIGTERM (15) are caught. An unreadable status counts as not caught.
bool Catches(qint64 pid, int signal) {
    const std::optional<quint64> caught = StatusMask(pid, "SigCgt");
    return caught && (*caught >> (signal - 1) & 1);
}

// The main thread waits in poll or ppoll: the event loop is idle. Where the
// kernel does not show the call, true.
bool WaitsForEvents(qint64 pid) {
    // The first field is the number of the system call the main thread is blocked in, or a word
    // such as "running" when it is not blocked, which compares unequal and so reads as not idle.
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    // An unreadable or empty file answers true, so that the wait rests on the signal mask alone.
    if (!syscall.open(QIODevice::ReadOnly)) return true;
    const QByteArray number = syscall.readAll().split(' ').value(0).trimmed();
    if (number.isEmpty()) return true;
    return number == "7" || number == "271";  // poll, ppoll (x86-64)
}

// Waits until the started program catches `signal` and sits in its event
// loop; false if it did not within `ms`.
bool WaitUntilRunning(QProcess& program, int signal, int ms = 20000) {
    // Both conditions are needed before a test sends its signal: sent before the handler is
    // installed, the default action would kill the program and it would end by a signal instead of
    // exiting with 0.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // A program that has already exited, for instance for want of a display, ends the wait at
        // once with false.
        if (program.state() != QProcess::Running) return false;
        if (Catches(program.processId(), signal) && WaitsForEvents(program.processId()))
            return true;
        // qWait keeps the test's event loop running, so QProcess sees the program's state change
        // while the test waits.
        QTest::qWait(20);
    }
    return false;
}

}  // namespace

// Needed so that QTest::addColumn and QFETCH can carry these two types in the data rows.
Q_DECLARE_METATYPE(Environment)
Q_DECLARE_METATYPE(Reachable)

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Fails the whole run early when the VALUTRIX_PROGRAM path given at compile time has no file,
    // instead of failing every process test one by one.
    void initTestCase();

    // Calls UnavailableDisplay directly, with the environment read from a map and the connection
    // tests answered from Reachable: no process and no display are involved.
    void displayCheck_data();
    void displayCheck();
    void withoutADisplayItSaysSoAndExitsOne_data();
    void withoutADisplayItSaysSoAndExitsOne();
    void anEndSignalEndsTheLoopWithExitCodeZero_data();
    void anEndSignalEndsTheLoopWithExitCodeZero();
    void aSignalIgnoredAtStartStaysIgnored();
    void onAFreshXServerTheWindowRunsAndEndsWithZero();

private:
    // One temporary directory for every case, removed when the test object is destroyed.
    QTemporaryDir runtimeDir;
};

void ProgramTest::initTestCase() {
    QVERIFY(runtimeDir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(VALUTRIX_PROGRAM)));
}

void ProgramTest::displayCheck_data() {
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<Reachable>("reachable");
    QTest::addColumn<QString>("unavailable");  // empty: the window can be shown

    const Reachable none;
    const Reachable x0{{":0"}, {}};
    const Reachable wayland1{{}, {"/run/user/1/wayland-1"}};
    const Reachable waylandDefault{{}, {"/run/user/1/wayland-0"}};
    const std::string rt = "/run/user/1";

    // Nothing names a display, so even the reachable :0 is not tried.
    QTest::newRow("nothing set") << Environment{{"XDG_RUNTIME_DIR", rt}} << x0
                                 << "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
    QTest::newRow("X display opens") << Environment{{"DISPLAY", ":0"}} << x0 << "";
    QTest::newRow("X display refuses") << Environment{{"DISPLAY", ":5"}} << x0 << ":5 (X11)";
    // An empty DISPLAY counts as unset.
    QTest::newRow("empty DISPLAY")
        << Environment{{"DISPLAY", ""}} << x0 << "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
    QTest::newRow("Wayland opens")
        << Environment{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}} << wayland1 << "";
    QTest::newRow("Wayland refuses")
        << Environment{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}} << none
        << "wayland-1 (Wayland)";
    // Without XDG_RUNTIME_DIR the relative name cannot be placed under /run/user/1, so the
    // reachable socket is not found.
    QTest::newRow("Wayland without a runtime directory")
        << Environment{{"WAYLAND_DISPLAY", "wayland-1"}} << wayland1 << "wayland-1 (Wayland)";
    // An absolute WAYLAND_DISPLAY is used as it stands, with no runtime directory needed.
    QTest::newRow("Wayland by absolute path")
        << Environment{{"WAYLAND_DISPLAY", "/run/user/1/wayland-1"}} << wayland1 << "";
    QTest::newRow("either will do: X")
        << Environment{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}}
        << x0 << "";
    QTest::newRow("either will do: Wayland")
        << Environment{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}}
        << wayland1 << "";
    // When both fail, the message names Wayland first, then X.
    QTest::newRow("neither opens")
        << Environment{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}}
        << none << "wayland-1 (Wayland) or :0 (X11)";
    // A socket handed over through WAYLAND_SOCKET passes with no connection tried, even though
    // nothing is reachable.
    QTest::newRow("socket handed over")
        << Environment{{"WAYLAND_SOCKET", "5"}, {"QT_QPA_PLATFORM", "wayland"}} << none << "";
    // An explicit xcb looks only at DISPLAY; the reachable Wayland socket does not help.
    QTest::newRow("xcb asked for, no DISPLAY")
        << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-1"},
               {"XDG_RUNTIME_DIR", rt}}
        << wayland1 << "(DISPLAY is not set)";
    QTest::newRow("xcb asked for, Wayland not looked at")
        << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":5"},
               {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}}
        << wayland1 << ":5 (X11)";
    QTest::newRow("xcb with options")
        << Environment{{"QT_QPA_PLATFORM", "xcb:nodri"}, {"DISPLAY", ":0"}} << x0 << "";
    // Asked for Wayland with no WAYLAND_DISPLAY, the check tries wayland-0 under the runtime
    // directory.
    QTest::newRow("wayland asked for, default socket")
        << Environment{{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", rt}} << waylandDefault
        << "";
    QTest::newRow("wayland-egl asked for, refused")
        << Environment{{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":0"},
               {"XDG_RUNTIME_DIR", rt}}
        << x0 << "wayland-0 (Wayland)";
    // The platform list is tried in order: wayland fails here and xcb opens :0.
    QTest::newRow("fallback list, second opens") << Environment{{"QT_QPA_PLATFORM", "wayland;xcb"},
                                                        {"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", rt}}
                                                 << x0 << "";
    QTest::newRow("fallback list, none opens") << Environment{{"QT_QPA_PLATFORM", "wayland;xcb"},
                                                      {"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", rt}}
                                               << none << "wayland-0 (Wayland) or :0 (X11)";
    // These platforms draw nowhere, so no display is needed.
    QTest::newRow("offscreen needs none")
        << Environment{{"QT_QPA_PLATFORM", "offscreen"}} << none << "";
    QTest::newRow("minimal needs none")
        << Environment{{"QT_QPA_PLATFORM", "minimal"}} << none << "";
    QTest::newRow("fallback to offscreen")
        << Environment{{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", ":5"}} << none << "";
    // A list of separators alone names no platform and falls back to the default choice, here only
    // DISPLAY.
    QTest::newRow("only separators: the default")
        << Environment{{"QT_QPA_PLATFORM", ";"}, {"DISPLAY", ":5"}} << x0 << ":5 (X11)";
}

void ProgramTest::displayCheck() {
    QFETCH(Environment, environment);
    QFETCH(Reachable, reachable);
    QFETCH(QString, unavailable);

    // Behaves like getenv: nullptr when the name is absent, else a pointer into the map's string,
    // which lives as long as `environment`.
    const auto read = [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    const std::optional<std::string> result = valutrix::UnavailableDisplay(
        read, [&](const std::string& d) { return reachable.x.count(d) > 0; },
        [&](const std::string& p) { return reachable.wayland.count(p) > 0; });
    // The second comparison tells no result from a present empty string, which the first one
    // cannot.
    QCOMPARE(QString::fromStdString(result.value_or("")), unavailable);
    QCOMPARE(result.has_value(), !unavailable.isEmpty());
}

void ProgramTest::withoutADisplayItSaysSoAndExitsOne_data() {
    // An X display with no server behind it, and a Wayland socket name with
    // no compositor behind it.
    const QString deadX = QStringLiteral(":4711");
    // /tmp/.X11-unix/X4711 is the local socket of display :4711; a server there would let the
    // program open it.
    if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X4711")))
        QSKIP("an X server runs on display :4711");

    QTest::addColumn<QStringList>("variables");  // NAME=VALUE
    QTest::addColumn<QString>("named");

    QTest::newRow("no display at all")
        << QStringList{} << "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
    QTest::newRow("X display without a server")
        << QStringList{"DISPLAY=" + deadX} << deadX + " (X11)";
    QTest::newRow("xcb asked for without DISPLAY")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << "(DISPLAY is not set)";
    QTest::newRow("Wayland without a compositor")
        << QStringList{"WAYLAND_DISPLAY=valutrix-test-none"} << "valutrix-test-none (Wayland)";
    QTest::newRow("wayland asked for without a compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=" + deadX} << "wayland-0 (Wayland)";
}

void ProgramTest::withoutADisplayItSaysSoAndExitsOne() {
    QFETCH(QStringList, variables);
    QFETCH(QString, named);

    QProcessEnvironment env = CleanEnvironment(runtimeDir.path());
    // section(…, 1) keeps everything after the first '=', so a value holding '=' stays whole.
    for (const QString& variable : variables)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VALUTRIX_PROGRAM), {});
    QVERIFY(program.waitForFinished(30000));

    // Ended by exit(), not by a signal such as SIGABRT: no core dump.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The error is exactly one line on standard error, with its line end.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
        "valutrix: cannot open the display " + named + "\n");
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void ProgramTest::anEndSignalEndsTheLoopWithExitCodeZero_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void ProgramTest::anEndSignalEndsTheLoopWithExitCodeZero() {
    QFETCH(int, signal);

    QProcessEnvironment env = CleanEnvironment(runtimeDir.path());
    // offscreen needs no display, so the program gets as far as its event loop.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VALUTRIX_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QVERIFY(WaitUntilRunning(program, signal));

    // 0 means the signal was delivered; how the program then ends is checked below.
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
}

void ProgramTest::aSignalIgnoredAtStartStaysIgnored() {
    // As under nohup: SIGHUP ignored from the start.
    QProcessEnvironment env = CleanEnvironment(runtimeDir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    // The modifier runs in the child between fork and exec, so the ignored disposition survives
    // exec, as nohup leaves it.
    program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    program.start(QStringLiteral(VALUTRIX_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // Waits on SIGTERM, not SIGHUP, since SIGHUP must stay uncaught here.
    QVERIFY(WaitUntilRunning(program, SIGTERM));
    QVERIFY(!Catches(program.processId(), SIGHUP));

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGHUP), 0);
    // Still running after half a second shows that the ignored SIGHUP did not end the program.
    QVERIFY(!program.waitForFinished(500));
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void ProgramTest::onAFreshXServerTheWindowRunsAndEndsWithZero() {
    // A real display, a fresh X server of the test's own: the display check
    // lets the program through, the window runs, and SIGTERM ends it with 0.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
    QProcess server;
    // -displayfd 1 makes Xvfb pick a free display itself and write its number and a line end to
    // standard output; -nolisten tcp keeps it local.
    server.start(
        xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("640x480x24")});
    QVERIFY(server.waitForStarted());
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    // Reads until the line end, 20 seconds, or the server's exit, whichever comes first.
    while (
        !number.endsWith('\n') && timer.elapsed() < 20000 && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    QVERIFY2(number.endsWith('\n'), "Xvfb gave no display number");

    QProcessEnvironment env = CleanEnvironment(runtimeDir.path());
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VALUTRIX_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const bool running = WaitUntilRunning(program, SIGTERM);
    // Only a program that reached its loop is signalled; otherwise the wait below just collects
    // its exit.
    if (running) QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(30000));
    // The server is stopped before the checks, since a failing check leaves the function at once.
    server.terminate();
    server.waitForFinished(10000);

    // The program's standard error becomes the failure message, showing why it never reached its
    // loop.
    QVERIFY2(running, program.readAllStandardError().constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// The test process itself needs no display; only the programs it starts do.
QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
