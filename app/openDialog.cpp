/*
 * Picks the folder and file filters for the open dialog. The folder is remembered in the settings
 * after a file is opened and read back next time; if it is empty or gone, the first samples folder
 * that exists serves, and failing that the current directory.
 */
#include "app/openDialog.h"

#include "heightfield/depthMapNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

const QString kFolderKey = QStringLiteral("open/folder");

// The samples beside the build or install.
QString samplesFolder()
{
    const QString bin = QCoreApplication::applicationDirPath();
    // Tried in order, the first that exists wins: two paths relative to the executable, then the
    // source tree's path fixed at build time.
    for (const QString &candidate :
         {bin + QStringLiteral("/../../samples"), bin + QStringLiteral("/../share/vardelo/samples"),
          QStringLiteral(VARDELO_SOURCE_DIR "/samples")}) {
        if (QDir(candidate).exists())
            return QDir(candidate).canonicalPath();
    }
    return QDir::currentPath();
}

} // namespace

QString openDialogFolder()
{
    const QString folder = QSettings().value(kFolderKey).toString();
    // A folder since removed or unmounted falls back to the samples.
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    return samplesFolder();
}

void rememberOpenFolder(const QString &path)
{
    // Standard input and pipes have no folder worth returning to.
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    QSettings().setValue(kFolderKey, file.absolutePath());
}

QString openDialogFilters()
{
    QStringList everyDepthMap;
    for (const std::string &pattern : depthMapPatterns())
        everyDepthMap << QString::fromStdString(pattern);
    // Two semicolons separate filters, and spaces separate patterns within one. Only the second
    // filter follows depthMapPatterns(); the other lists are fixed text.
    return QStringLiteral("Windows bitmaps (*.bmp);;"
                          "All depth maps (%1);;"
                          "16-bit and float depth maps (*.png *.tif *.tiff *.pgm *.pfm);;"
                          "Pictures (*.bmp *.png *.tif *.tiff *.jpg *.jpeg *.pgm *.ppm *.pbm "
                          "*.gif *.webp *.tga);;"
                          "All files (*)")
        .arg(everyDepthMap.join(QLatin1Char(' ')));
}
