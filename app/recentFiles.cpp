/*
 * Keeps the recent list in the settings alone: each call reads it afresh, edits the copy and
 * stores it back, so nothing is cached between calls.
 */
#include "app/recentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace recentFiles {

namespace {

QString key() { return QStringLiteral("recentFiles"); }

void store(const QStringList &paths) { QSettings().setValue(key(), paths); }

} // namespace

QStringList list()
{
    QStringList paths = QSettings().value(key()).toStringList();
    // A hand-edited settings file may hold more, or empty lines.
    paths.removeAll(QString());
    return paths.mid(0, kMaximum);
}

void add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = list();
    // Removed before it is prepended, so reopening B in A, B, C gives B, A, C.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    store(paths.mid(0, kMaximum));
}

void remove(const QString &path)
{
    QStringList paths = list();
    if (paths.removeAll(path) > 0)
        store(paths);
}

} // namespace recentFiles
