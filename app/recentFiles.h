// The depth maps opened last, newest first, kept in the user's settings
// (QSettings of the application's organisation and name) between runs.
#pragma once

#include <QString>
#include <QStringList>

namespace recentFiles {

constexpr int kMaximum = 8;

QStringList list();
// Puts the file first; an earlier entry for it goes, and the oldest beyond
// kMaximum. Paths are kept absolute.
void add(const QString &path);
void remove(const QString &path);

} // namespace recentFiles
