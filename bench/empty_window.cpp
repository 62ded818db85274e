// One empty top-level window and the event loop: the start-up time and memory
// below which no Qt Widgets program can go on this machine.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    return app.exec();
}
