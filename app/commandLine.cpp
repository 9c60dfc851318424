/*
 * Sorts the arguments into one action: run with or without a map, show the help or the version, or
 * fail with a message. parseCommandLine only takes notes while it walks the arguments and settles
 * the action after the loop, so --help counts even behind an unknown option. helpText and
 * versionText return their text and print nothing.
 */
#include "app/commandLine.h"

#include <QFileInfo>

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    QStringList files;
    for (const QString &argument : arguments) {
        // Only the first -- ends the options. After it a second -- or a name such as -x.png counts
        // as a file.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            help = true;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            // The size test lets a lone - through as a file name.
            version = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (line.error.isEmpty())
                line.error = QStringLiteral("unknown option %1").arg(argument);
        } else {
            files << argument;
        }
    }
    if (help || version) {
        line.action = help ? CommandLine::Action::ShowHelp : CommandLine::Action::ShowVersion;
        // Drops an error noted in the loop, so error is filled only together with Fail.
        line.error.clear();
    } else if (!line.error.isEmpty()) {
        // An unknown option is reported ahead of surplus files: a.png b.png --foo fails on --foo.
        line.action = CommandLine::Action::Fail;
    } else if (files.size() > 1) {
        line.action = CommandLine::Action::Fail;
        line.error = QStringLiteral("one depth map at a time, not %1").arg(files.size());
    } else if (files.size() == 1) {
        // Resolved against the current directory now, so a later change of directory does not
        // matter. Whether the file exists is not checked here.
        line.file = QFileInfo(files.first()).absoluteFilePath();
    }
    return line;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: vardelo [OPTION]... [DEPTHMAP]\n"
        "Turn a greyscale depth map into a 3D mesh: open, filter, view and export it.\n"
        "\n"
        "  DEPTHMAP       a picture to open at start-up (BMP, PNG, TIFF, JPEG), as if\n"
        "                 chosen in File > Open BMP file; if it cannot be read, the\n"
        "                 error is shown and the program starts all the same\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "\n"
        "A depth map can also be dropped on the window or picked again from\n"
        "File > Open Recent (the last 8 opened). View > Lighting shades the mesh.\n"
        "Qt's own options (-platform, -style, -display ...) are accepted too.\n"
        "Exit status: 0, or 2 for a bad command line.\n");
}

// VARDELO_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
QString versionText() { return QStringLiteral("vardelo " VARDELO_VERSION "\n"); }
