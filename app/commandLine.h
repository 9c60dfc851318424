// The desktop program's command line: --help, --version and at most one
// depth map to open at start-up. Qt's own options (-platform, -style ...)
// are taken out by the application object before the rest is read.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QString file;  // absolute path of the map to open, "" when none is named
    QString error; // why the line was refused, for Fail
};

// The arguments after the program name. --help wins over --version, and
// both over any error, so they answer whatever else the line holds.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();
QString versionText();
