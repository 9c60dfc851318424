/*
 * Starts the program in two passes over the arguments. The first answers help and version and
 * returns; the second, made once the application object exists, decides between an error exit and
 * showing the windows, with a file if one was named. The event loop's result becomes the exit
 * code.
 */
#include "app/commandLine.h"
#include "app/form4.h"
#include "app/startup.h"
#include "app/vardeloApplication.h"

#include <QIcon>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    // Help and version answer before the window system is reached, so they
    // work without a display.
    QStringList early;
    for (int i = 1; i < argc; ++i)
        early << QString::fromLocal8Bit(argv[i]);
    // A Fail from this pass is passed over, since the arguments may still hold options meant for
    // Qt, such as -platform.
    const CommandLine asGiven = parseCommandLine(early);
    if (asGiven.action == CommandLine::Action::ShowHelp) {
        print(stdout, helpText());
        return 0;
    }
    if (asGiven.action == CommandLine::Action::ShowVersion) {
        print(stdout, versionText());
        return 0;
    }

    VardeloApplication app(argc, argv);
    VardeloApplication::setOrganizationName(QStringLiteral("Vardelo"));
    VardeloApplication::setApplicationName(QStringLiteral("Vardelo"));
    VardeloApplication::setApplicationVersion(QStringLiteral(VARDELO_VERSION));
    VardeloApplication::setApplicationDisplayName(QStringLiteral("Vardelo"));
    VardeloApplication::setDesktopFileName(QStringLiteral("vardelo"));
    VardeloApplication::setWindowIcon(QIcon(QStringLiteral(":/vardelo-256.png")));
    // Read again without the options the application object took.
    const CommandLine line = parseCommandLine(VardeloApplication::arguments().mid(1));
    if (line.action == CommandLine::Action::Fail) {
        print(stderr, QStringLiteral("vardelo: %1\nTry 'vardelo --help'.\n").arg(line.error));
        return 2;
    }
    // Declared after app and so destroyed before it: Qt needs the application object to outlive
    // the widgets.
    VardeloWindows windows = createWindows();
    windows.main->show();
    if (!line.file.isEmpty())
        openAtStart(*windows.main, line.file);
    return VardeloApplication::exec();
}
