// Depth maps from outside the open dialog: dropped on the window or picked
// again from File > Open Recent. Both open through openDepthMap.
#include "app/form4.h"

#include "app/recentFiles.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

// The one local file a drag carries, or "" when it carries anything else.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

} // namespace

void TForm4::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm4::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened on the next turn of the event loop, so the program the file
    // was dragged from is not held while a big map loads.
    QTimer::singleShot(0, this, [this, path] { openDepthMap(path); });
}

void TForm4::rebuildRecentMenu()
{
    // Deleted later, not at once: the rebuild may run inside one of them.
    for (QAction *old : OpenRecent1->actions()) {
        OpenRecent1->removeAction(old);
        old->deleteLater();
    }
    const QStringList paths = recentFiles::list();
    for (int i = 0; i < paths.size(); ++i) {
        QString shown = QDir::toNativeSeparators(paths[i]);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = OpenRecent1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        connect(action, &QAction::triggered, this, [this, path = paths[i]] { openRecent(path); });
    }
    OpenRecent1->setEnabled(!paths.isEmpty());
}

void TForm4::openRecent(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        recentFiles::remove(path);
        rebuildRecentMenu();
        throw std::runtime_error(
            QStringLiteral("Cannot open %1: the file no longer exists; it was removed from the "
                           "recent files")
                .arg(path)
                .toStdString());
    }
    openDepthMap(path);
}
