// Prints the version that the window's application object reports, for the
// check that every place showing the version shows the project's.
#include <cstdio>

#include "app/application.h"

int main(int argc, char* argv[]) {
    valutrix::TApplication application(argc, argv);
    std::printf("%s\n", qPrintable(valutrix::TApplication::applicationVersion()));
    return 0;
}
