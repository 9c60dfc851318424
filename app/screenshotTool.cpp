// Takes the README's screenshot: the main window with the sample depth map
// opened and converted, grabbed to a PNG file. Run it under an X server.
#include "app/form4.h"
#include "app/startup.h"
#include "app/vardeloApplication.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    VardeloApplication app(argc, argv);
    VardeloApplication::setApplicationName(QStringLiteral("Vardelo"));
    const QStringList args = VardeloApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vardelo-screenshot DEPTHMAP OUTPUT.png\n");
        return 2;
    }
    VardeloWindows windows = createWindows();
    TForm4 &w = *windows.main;
    w.show();
    w.chooseOpenFile = [&] { return args[1]; };
    int status = 0;
    QTimer::singleShot(0, &w, [&] {
        try {
            w.OpenBMPfile1Click();
            w.Button1Click();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            status = 1;
        }
        QTimer::singleShot(500, &w, [&] {
            if (!w.grab().save(args[2])) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
                status = 1;
            }
            VardeloApplication::quit();
        });
    });
    VardeloApplication::exec();
    return status;
}
