#include "form4.h"
#include "startup.h"
#include "vardeloApplication.h"

#include <QIcon>

int main(int argc, char **argv)
{
    VardeloApplication app(argc, argv);
    VardeloApplication::setApplicationName(QStringLiteral("Vardelo"));
    VardeloApplication::setApplicationDisplayName(QStringLiteral("Vardelo"));
    VardeloApplication::setDesktopFileName(QStringLiteral("vardelo"));
    VardeloApplication::setWindowIcon(QIcon(QStringLiteral(":/vardelo-256.png")));
    VardeloWindows windows = createWindows();
    windows.main->show();
    return VardeloApplication::exec();
}
