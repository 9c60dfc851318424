// What the open dialog offers: the folder it starts in and its filters.
#pragma once

#include <QString>

// The folder of the last depth map opened from a file, else the samples
// beside the program.
QString openDialogFolder();
// Remembers the folder of path (QSettings) when path is a file on disk.
void rememberOpenFolder(const QString &path);
// Bitmaps first, then every depth map the opener reads, then the rest.
QString openDialogFilters();
