#include "form4.h"
#include "startup.h"
#include "vardeloApplication.h"

int main(int argc, char **argv)
{
    VardeloApplication app(argc, argv);
    VardeloApplication::setApplicationName(QStringLiteral("Vardelo"));
    VardeloApplication::setApplicationDisplayName(QStringLiteral("Vardelo"));
    VardeloWindows windows = createWindows();
    windows.main->show();
    return VardeloApplication::exec();
}
