// Valutrix: converts between Italian lire and euro at 1936.27 lire to the euro.
#include "app/application.h"
#include "ui/form1.h"

int main(int argc, char* argv[])
{
    valutrix::TApplication application(argc, argv);
    return application.Start([&application] {
        application.CreateForm(valutrix::Form1);
        application.Run();
    });
}
