// Valutrix: converts between Italian lire and euro at 1936.27 lire to the euro.
#include <cstdio>

#include "app/application.h"
#include "app/display.h"
#include "app/end_signals.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
    // First of all, so that an end signal during start-up is not lost.
    valutrix::CatchEndSignals();

    // Qt would abort, core dump and all, if it found no display to open.
    if (const auto display = valutrix::UnavailableDisplay()) {
        std::fprintf(stderr, "valutrix: cannot open the display %s\n", display->c_str());
        return 1;
    }

    valutrix::TApplication application(argc, argv);
    valutrix::CloseDisplayProbe();
    return application.Start([&application] {
        application.CreateForm(valutrix::Form1);
        application.Run();
    });
}
