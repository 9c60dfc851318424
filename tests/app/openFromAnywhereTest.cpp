// Depth maps opened from outside the open dialog: named on the command line,
// dropped on the window, picked again from File > Open Recent; and where the
// open dialog starts and what it offers.
#include "app/commandLine.h"
#include "app/form4.h"
#include "app/openDialog.h"
#include "app/recentFiles.h"
#include "app/startup.h"
#include "app/timage.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

// Brings depth maps into the main window by the routes that go round the open dialog, and checks
// what the dialog itself would offer. A typical test writes a file to a temporary folder, hands
// its path to the window by one route, then reads the outcome from the status text, the file label
// and guitest::errors(). Command-line and drop tests wait for that outcome, since it may arrive
// after the call returns. The recent list and the last folder live in QSettings, so init() empties
// them. The declaration below lets CommandLine::Action be a test data column.
Q_DECLARE_METATYPE(CommandLine::Action)

class OpenFromAnywhereTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Content does not matter to the callers, which look at the path and the size, so one grey
    // serves for all. The same name given twice overwrites the first file.
    QString writeBitmap(const QString &name, int w, int h)
    {
        QImage bitmap(w, h, QImage::Format_RGB888);
        bitmap.fill(qRgb(60, 60, 60));
        const QString path = m_dir.filePath(name);
        if (!bitmap.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Makes a file that exists and can be opened but holds no image, so the failure comes from
    // reading it and not from finding it. The QFile closes on return, which puts the text on disk
    // before the caller uses the path.
    QString writeJunk(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("no picture") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The status text expected after a successful open. The path is filled in first and the
    // numbers after it, so a path used here must not contain a marker such as %2, which the later
    // arg() calls would replace.
    static QString loadedText(const QString &path, int w, int h)
    {
        return QStringLiteral("Image %1 loaded (Dimensions Width:%2 Height: %3)")
            .arg(path)
            .arg(w)
            .arg(h);
    }

    // The paths the Open Recent menu offers, top to bottom.
    static QStringList recentMenu(TForm4 &w)
    {
        QStringList paths;
        // An entry's text is a prefix, a blank and the path. section() drops all up to the first
        // blank and keeps later ones, and the doubled ampersand that a menu needs to show one is
        // undone: "1 /tmp/map && 3.bmp" gives "/tmp/map & 3.bmp".
        for (QAction *action : w.OpenRecent1->actions())
            paths << action->text().section(QLatin1Char(' '), 1).replace("&&", "&");
        return paths;
    }

    // sendEvent() does not take the event over, so callers may build it on the stack.
    static void dispatch(TForm4 &w, QEvent &event)
    {
        guitest::throughEventLoop([&] { QApplication::sendEvent(&w, &event); });
    }

    // A drag entering the window, as the window system delivers it; it
    // leaves again unless it is dropped.
    static bool dragAccepted(TForm4 &w, const QMimeData &data, bool leave = true)
    {
        QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // A new event counts as accepted. Clearing that first means that a true result can come
        // only from the window's own handling.
        enter.ignore();
        QApplication::sendEvent(&w, &enter);
        // A drag that is not dropped ends with a leave event, so the window is not left in the
        // middle of a drag when the next one enters.
        if (leave) {
            QDragLeaveEvent left;
            QApplication::sendEvent(&w, &left);
        }
        return enter.isAccepted();
    }

    static void drop(TForm4 &w, const QMimeData &data)
    {
        // A drop follows an accepted enter, without a leave in between. A failed check here
        // returns from this helper alone; the test is marked as failed but its next lines still
        // run.
        QVERIFY(dragAccepted(w, data, false));
        QDropEvent event(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dispatch(w, event);
    }

    // The events keep just a pointer to this data. Callers write *urls(...) inside the call
    // itself, where the temporary lives until the whole statement has ended.
    static std::unique_ptr<QMimeData> urls(const QList<QUrl> &list)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }

private slots:
    void init()
    {
        guitest::errors().clear();
        // Recent files and the last folder are stored here, so without this a test would see the
        // maps opened by the test before it.
        QSettings().clear();
    }

    void commandLineIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        using A = CommandLine::Action;
        // A relative name is resolved against the current folder, so the expected path is worked
        // out at run time.
        const QString here = QDir::current().absoluteFilePath(QStringLiteral("scan.png"));
        QTest::newRow("nothing") << QStringList{} << A::Run << QString() << QString();
        QTest::newRow("relative file") << QStringList{"scan.png"} << A::Run << here << QString();
        // The arguments arrive already split, so the blank belongs to the name and must not cut it
        // in two.
        QTest::newRow("absolute file")
            << QStringList{"/maps/a b.bmp"} << A::Run << "/maps/a b.bmp" << QString();
        QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << QString() << QString();
        QTest::newRow("short help") << QStringList{"-h"} << A::ShowHelp << QString() << QString();
        QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << QString()
                                 << QString();
        // The help request stands last, after an unknown option and two file names, each of which
        // would be an error on its own.
        QTest::newRow("help beats an error")
            << QStringList{"--bogus", "a", "b", "--help"} << A::ShowHelp << QString() << QString();
        // A usable file name does not rescue a wrong option: the action is Fail and the file stays
        // empty.
        QTest::newRow("unknown option") << QStringList{"--bogus", "scan.png"} << A::Fail
                                        << QString() << "unknown option --bogus";
        QTest::newRow("two files")
            << QStringList{"a.png", "b.png"} << A::Fail << QString() << "one depth map at a time";
        // After "--" nothing is read as an option, so "--help" becomes a file name and is made
        // absolute like any other.
        QTest::newRow("a file named like an option")
            << QStringList{"--", "--help"} << A::Run
            << QDir::current().absoluteFilePath(QStringLiteral("--help")) << QString();
    }

    void commandLineIsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.file, file);
        // The expected text is a beginning, so the message may go on after it. Any text starts
        // with an empty one, so this line alone proves nothing for rows without an error; the next
        // line makes sure that those have no message at all.
        QVERIFY2(line.error.startsWith(error), qPrintable(line.error));
        QCOMPARE(line.error.isEmpty(), error.isEmpty());
    }

    void aFileNamedAtStartIsOpened_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("a bitmap") << true;
        QTest::newRow("no picture") << false;
    }

    void aFileNamedAtStartIsOpened()
    {
        QFETCH(bool, readable);
        // Both rows use the same name, so the suffix gives no hint which one can be read. The
        // second row overwrites the bitmap left by the first.
        const QString path = readable ? writeBitmap(QStringLiteral("start.bmp"), 12, 9)
                                      : writeJunk(QStringLiteral("start.bmp"));
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        // The path goes through the parser as a real argument would, so the test covers the
        // parser's result being passed on to the opener.
        openAtStart(w, parseCommandLine({path}).file);
        // Waits for either outcome, success or a report, so that the unreadable row does not run
        // into the timeout. The checks after it decide whether it was the right one.
        QTRY_VERIFY(!w.statusText().isEmpty() || !guitest::errors().isEmpty());
        QVERIFY(w.isVisible());
        if (readable) {
            QVERIFY(guitest::errors().isEmpty());
            QCOMPARE(w.statusText(), loadedText(path, 12, 9));
            QCOMPARE(w.Label11->text(), path);
            QVERIFY(w.GroupBox5->isEnabled());
            // A map enters the recent list once it has loaded; the other branch checks that a
            // failed one leaves the list empty.
            QCOMPARE(recentFiles::list(), QStringList{path});
        } else {
            // shown as the dialog's choice would be, and the program goes on
            QCOMPARE(guitest::errors().size(), 1);
            QVERIFY2(guitest::errors().first().contains(path),
                     qPrintable(guitest::errors().first()));
            QCOMPARE(w.Label11->text(), QStringLiteral("none"));
            QVERIFY(!w.GroupBox5->isEnabled());
            QVERIFY(recentFiles::list().isEmpty());
        }
    }

    // The window opens through the same readers as the command: a picture
    // keeps its colours on screen, a truncated one is refused and changes
    // nothing.
    void picturesOpenThroughTheReaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("png") << QStringLiteral("c.png") << true;
        QTest::newRow("jpeg") << QStringLiteral("c.jpg") << true;
        QTest::newRow("gif, through the picture module") << QStringLiteral("c.gif") << true;
        QTest::newRow("truncated jpeg") << QStringLiteral("t.jpg") << false;
    }

    void picturesOpenThroughTheReaders()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        // Each channel changes differently across the picture, so swapped channels or axes show
        // up. The values stay within a byte: at most 39 * 6 = 234 and 29 * 8 = 232, with blue
        // going down to 255 - 117 = 138.
        QImage colours(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, qRgb(x * 6, y * 8, 255 - x * 3));
        const QString path = m_dir.filePath(name);
        // For the GIF row the colours are saved under a PNG name instead, and the GIF is then
        // written separately. In the other rows both paths are the same.
        const QString written =
            name.endsWith(QLatin1String(".gif")) ? m_dir.filePath(QStringLiteral("c.png")) : path;
        // No format is given, so Qt picks the writer from the suffix.
        QVERIFY(colours.save(written));
        if (written != path) {
            // Qt writes no GIF: a 2 x 1 one, red and green, made by hand.
            QFile::remove(path);
            QFile gif(path);
            QVERIFY(gif.open(QIODevice::WriteOnly));
            gif.write(QByteArray::fromHex("47494638396102000100800000ff000000ff00"
                                          "2c000000000200010000"
                                          "0202440a003b"));
        }
        // Half of the file is kept, so its start still says JPEG while the picture data ends too
        // early. ReadWrite matters here: opening with WriteOnly alone would empty the file before
        // it is measured.
        if (!whole) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        openAtStart(w, path);
        QTRY_VERIFY(!w.statusText().isEmpty() || !guitest::errors().isEmpty());
        if (whole) {
            QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
            // Both sides are converted to one format so that just the colours count. The expected
            // picture is read back from the file and not taken from the array above, because JPEG
            // does not keep colours exactly.
            QCOMPARE(w.Image3->picture().convertToFormat(QImage::Format_RGB32),
                     QImage(path).convertToFormat(QImage::Format_RGB32));
        } else {
            QCOMPARE(guitest::errors().size(), 1);
            // The report must give the reason, so a general failure to read is not enough.
            QVERIFY2(guitest::errors().first().contains(QLatin1String("truncated")),
                     qPrintable(guitest::errors().first()));
            QCOMPARE(w.Label11->text(), QStringLiteral("none"));
        }
    }

    void oneLocalFileDraggedInIsAccepted()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // This file is not created: whether a drag is accepted is decided by its address alone,
        // and a missing file would be reported on opening.
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("x.bmp")));
        // Checked on its own because the events below are sent straight to the window and would
        // reach it even with drops switched off, while real drags would not.
        QVERIFY(w.acceptDrops());
        QVERIFY(dragAccepted(w, *urls({file})));
        // One map is opened at a time, so two files are refused even when each would do alone. A
        // remote address and plain text that looks like a file name are refused as well.
        QVERIFY(!dragAccepted(w, *urls({file, file})));
        QVERIFY(!dragAccepted(w, *urls({QUrl(QStringLiteral("https://example.org/x.bmp"))})));
        QMimeData text;
        text.setText(QStringLiteral("x.bmp"));
        QVERIFY(!dragAccepted(w, text));
    }

    void aDroppedFileIsOpened()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        const QString path = writeBitmap(QStringLiteral("dropped.bmp"), 20, 10);
        drop(w, *urls({QUrl::fromLocalFile(path)}));
        // The drop may be answered before the file has been opened, so the status text is waited
        // for.
        QTRY_COMPARE(w.statusText(), loadedText(path, 20, 10));
        QCOMPARE(w.Image3->picture().size(), QSize(20, 10));

        // An unreadable one is reported and changes nothing.
        const QString junk = writeJunk(QStringLiteral("junk.bmp"));
        // Dropped while a map is loaded, so that the label and status checked below have something
        // to lose.
        drop(w, *urls({QUrl::fromLocalFile(junk)}));
        QTRY_COMPARE(guitest::errors().size(), 1);
        QVERIFY(guitest::errors().first().contains(junk));
        QCOMPARE(w.Label11->text(), path);
        QCOMPARE(w.statusText(), loadedText(path, 20, 10));
    }

    void recentFilesKeepTheLastEightNewestFirst()
    {
        // Kept outside the block, because the list is compared once more after the first windows
        // are gone.
        QStringList opened;
        {
            VardeloWindows windows = createWindows();
            TForm4 &w = *windows.main;
            QVERIFY(!w.OpenRecent1->isEnabled());
            // Ten files for a list of eight. Prepending keeps the newest first, so the numbers run
            // from 9 down to 0 and the first eight are 9 to 2. The blanks and the ampersand in the
            // names test the escaping in the menu.
            for (int i = 0; i < 10; ++i) {
                opened.prepend(writeBitmap(QStringLiteral("map & %1.bmp").arg(i), 4, 4));
                w.openDepthMap(opened.first());
            }
            QCOMPARE(recentFiles::list(), opened.mid(0, 8));
            QCOMPARE(recentMenu(w), opened.mid(0, 8));
            // Opening one again moves it to the top, once.
            w.OpenRecent1->actions().at(5)->trigger();
            // Index 5 counts from the top: 9, 8, 7, 6, 5, 4, so this is map 4.
            QCOMPARE(w.Label11->text(), opened[5]);
            // Gives 4, 9, 8, 7, 6, 5, 3, 2 as the first eight. A list that added the file again
            // without taking out the old entry would show 4 twice and lose 2.
            opened.move(5, 0);
            QCOMPARE(recentMenu(w), opened.mid(0, 8));
            // A file that fails to load is not recorded.
            const QString junk = writeJunk(QStringLiteral("junk.bmp"));
            w.chooseOpenFile = [&] { return junk; };
            guitest::throughEventLoop([&] { w.OpenBMPfile1Click(); });
            QCOMPARE(guitest::errors().size(), 1);
            QCOMPARE(recentMenu(w), opened.mid(0, 8));
        }
        // The next start offers the same list.
        VardeloWindows windows = createWindows();
        // The first windows have been destroyed, so this list can come from the settings alone.
        QCOMPARE(recentMenu(*windows.main), opened.mid(0, 8));
        QVERIFY(windows.main->OpenRecent1->isEnabled());
    }

    void aMissingRecentFileIsReportedAndRemoved()
    {
        const QString kept = writeBitmap(QStringLiteral("kept.bmp"), 6, 6);
        const QString gone = writeBitmap(QStringLiteral("gone.bmp"), 5, 5);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // The order decides the menu: the map opened last stands on top, which puts the missing
        // one at index 1.
        w.openDepthMap(gone);
        w.openDepthMap(kept);
        const QString status = w.statusText();
        QVERIFY(QFile::remove(gone));
        // Deleting the file does not change the menu. The entry stays until it is picked and the
        // open fails.
        QCOMPARE(recentMenu(w), (QStringList{kept, gone}));

        QAction *entry = w.OpenRecent1->actions().at(1);
        guitest::throughEventLoop([&] { entry->trigger(); });
        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY2(guitest::errors().first().contains(gone) &&
                     guitest::errors().first().contains(QStringLiteral("removed")),
                 qPrintable(guitest::errors().first()));
        // The entry has to leave both the menu on screen and the stored list, or it would come
        // back at the next start.
        QCOMPARE(recentMenu(w), QStringList{kept});
        QCOMPARE(recentFiles::list(), QStringList{kept});
        QCOMPARE(w.Label11->text(), kept);
        QCOMPARE(w.statusText(), status);
    }
    // The dialog starts where the last map came from, wherever it was
    // opened from; a folder that went away gives the samples again.
    void theOpenDialogStartsInTheLastFolderUsed()
    {
        // Read before any map is opened and with the settings emptied, so this is the folder
        // offered when there is no last one.
        const QString samples = openDialogFolder();
        // A folder of its own, so that it can be removed below without taking away the files of
        // the other tests.
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("there.bmp"));
        QVERIFY(QFile::copy(writeBitmap(QStringLiteral("here.bmp"), 4, 4), path));
        VardeloWindows windows = createWindows();
        windows.main->openDepthMap(path);
        QCOMPARE(openDialogFolder(), QFileInfo(path).absolutePath());
        // A map that fails to open is no folder used.
        guitest::throughEventLoop([&] { windows.main->openDepthMap(m_dir.filePath("none.bmp")); });
        // The failed path lies in m_dir, a different folder, so recording it would show here.
        QCOMPARE(openDialogFolder(), QFileInfo(path).absolutePath());
        // The stored folder no longer exists, so the dialog has to fall back to the one it started
        // with.
        QVERIFY(other.remove());
        QCOMPARE(openDialogFolder(), samples);
    }

    // Bitmaps first, then one filter with every kind of depth map the
    // opener reads.
    void theOpenDialogOffersAllDepthMaps()
    {
        const QStringList filters = openDialogFilters().split(QStringLiteral(";;"));
        // At least three filters are needed for the indexes below. The loop at the end takes
        // size() - 3 of them from index 2, which leaves out the first two and the last: with six
        // filters it checks 2, 3 and 4. With two filters the count would be -1, which mid() reads
        // as the whole rest.
        QVERIFY(filters.size() > 2);
        QCOMPARE(filters[0], QStringLiteral("Windows bitmaps (*.bmp)"));
        QVERIFY2(filters[1].startsWith(QStringLiteral("All depth maps (")), qPrintable(filters[1]));
        // Takes the text after the opening bracket, cuts off the closing one and splits at blanks:
        // "Maps (*.bmp *.png)" gives "*.bmp" and "*.png". A filter with a second bracket or
        // doubled blanks would not split cleanly.
        const QStringList patterns = filters[1].section(QLatin1Char('('), 1).chopped(1).split(' ');
        for (const char *each : {"*.bmp", "*.png", "*.tif", "*.tiff", "*.jpg", "*.jpeg", "*.pgm",
                                 "*.ppm", "*.pbm", "*.pfm", "*.hgt", "*.asc"})
            QVERIFY2(patterns.contains(QLatin1String(each)), each);
        // Every pattern of the other filters is in it too.
        for (const QString &filter : filters.mid(2, filters.size() - 3))
            for (const QString &pattern :
                 filter.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' ')))
                QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
    }
};

// As the Q_OBJECT class is defined in this .cpp file, its moc output is included below, once the
// class is complete.
VARDELO_GUI_TEST_MAIN(OpenFromAnywhereTest)
#include "openFromAnywhereTest.moc"
