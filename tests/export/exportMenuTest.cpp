// The Export menu of the main window, driven through its real actions.
#include "app/exportPart.h"
#include "app/form4.h"
#include "app/startup.h"
#include "formats/outputFormats.h"
#include "tests/support/guiTest.h"
#include "tests/support/packageClients.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>

// Qt Test runs the private slots in the order they are declared, and the tests share one folder in
// which their bitmaps stay behind. The test that expects an empty folder therefore has to come
// before those that write a bitmap. The exported files are derived from the bitmap's name, so
// tests use different bitmap names to keep their results apart.
class ExportMenuTest : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes.
    QTemporaryDir m_folder;
    // Restored in cleanupTestCase, before m_folder is destroyed, because Windows does not delete a
    // folder that is a process's current one.
    QString m_previousCurrent;

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A bitmap whose red channel holds the heights, row by row.
    QString writeBitmap(const QString &name, int width, int height, int firstHeight)
    {
        // Green and blue hold the constants 9 and 200, so taking the height from another channel
        // would give wrong heights. qRgb keeps the low 8 bits of the red value, so a large bitmap
        // wraps: in the 300 x 200 one, pixel 256 of row 0 is 0 again.
        QImage image(width, height, QImage::Format_RGB32);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                image.setPixel(c, r, qRgb(firstHeight + r * width + c, 9, 200));
        const QString file = path(name);
        image.save(file, "BMP");
        return file;
    }

    // A file that cannot be opened gives an empty array, so the content checks of the callers fail
    // instead of needing an error path here.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A name that matches no branch gives the binary STL action. "stl-binary" takes that way, so a
    // new format needs a branch of its own before the last return.
    static QAction *actionOf(TForm4 &w, const QString &name)
    {
        if (name == "obj")
            return w.ExportObjItem;
        if (name == "stl")
            return w.ExportStlAsciiItem;
        if (name == "3mf")
            return w.ExportThreeMfItem;
        if (name == "ply")
            return w.ExportPlyItem;
        if (name == "glb")
            return w.ExportGlbItem;
        return w.ExportStlBinaryItem;
    }

    // Replaces the file dialog by a function that answers at once. The lambda copies the path,
    // because the window keeps it after this call has returned.
    static void open(TForm4 &w, const QString &file)
    {
        w.chooseOpenFile = [file] { return file; };
        w.OpenBMPfile1Click();
    }

    // Shared by the data functions below, so the tests run once per format. A test may fetch just
    // the columns it needs. The doneText column stops before the path, which is known only at run
    // time and is added by the test.
    void addFormatRows()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("createdText");
        QTest::addColumn<QString>("doneText");
        QTest::newRow("obj") << "obj"
                             << "relief.obj"
                             << "Saving to file...Working..."
                             << "Done...Save OBJ in ";
        QTest::newRow("stl") << "stl"
                             << "relief.stl"
                             << "Working..."
                             << "Done...Save STL (ASCII) in ";
        QTest::newRow("stl-binary") << "stl-binary"
                                    << "relief_bin.stl"
                                    << "Working..."
                                    << "Done...Save STL (Binary) in ";
        QTest::newRow("3mf") << "3mf"
                             << "relief.3mf"
                             << "Working..."
                             << "Done...Save 3MF in ";
        QTest::newRow("ply") << "ply"
                             << "relief.ply"
                             << "Working..."
                             << "Done...Save PLY in ";
        QTest::newRow("glb") << "glb"
                             << "relief.glb"
                             << "Working..."
                             << "Done...Save GLB in ";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // An export without a bitmap must not write into the current folder.
        m_previousCurrent = QDir::currentPath();
        QDir::setCurrent(m_folder.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousCurrent); }
    // Runs before each test function and each data row, so an error recorded by one row is not
    // counted against the next.
    void init() { guitest::errors().clear(); }

    // The menu holds one command per format, in the format table's order,
    // each under the name the window's members and the tests know it by.
    void menuHoldsOneCommandPerFormat()
    {
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        QMenu *menu = nullptr;
        for (QMenu *candidate : w.findChildren<QMenu *>())
            if (guitest::shownCaption(candidate->title()) == QStringLiteral("Export"))
                menu = candidate;
        QVERIFY(menu);
        const QList<QAction *> items = menu->actions();
        // The extra entry is ExportMesh1, which has no row in the format table and is checked to
        // be last.
        QCOMPARE(items.size(), qsizetype(kFormatCount + 1));
        for (std::size_t i = 0; i < kFormatCount; ++i) {
            QCOMPARE(items[qsizetype(i)]->text(), QString::fromUtf8(kOutputFormats[i].menuCaption));
            QCOMPARE(items[qsizetype(i)]->objectName(),
                     QString::fromUtf8(kOutputFormats[i].menuName));
        }
        QCOMPARE(items.last(), w.ExportMesh1);
        // Ties the short names used by the data rows to the table's positions, which also proves
        // that the fallback in actionOf is the right action for "stl-binary".
        for (const char *name : {"obj", "stl", "stl-binary", "3mf", "ply", "glb"})
            QCOMPARE(actionOf(w, name), items[qsizetype(*formatNamed(name))]);
    }

    void exportBeforeAnyOpenWritesNothing_data() { addFormatRows(); }
    void exportBeforeAnyOpenWritesNothing()
    {
        QFETCH(QString, format);
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        guitest::throughEventLoop([&] { actionOf(w, format)->trigger(); });
        QCOMPARE(w.statusText(), QString("No depth map loaded: open a bitmap first"));
        QVERIFY(guitest::errors().isEmpty());
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // be found.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void statusTextsAndFile_data() { addFormatRows(); }
    void statusTextsAndFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QFETCH(QString, createdText);
        QFETCH(QString, doneText);
        // Heights run from 10 to 21 over 12 pixels. The 3 * 2 cells give 12 triangles, and the
        // counts and sizes below follow from these numbers.
        const QString bitmap = writeBitmap("relief.bmp", 4, 3, 10);
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, bitmap);
        const QString loaded = w.statusText();

        QStringList shown;
        // Connected after the bitmap is opened, so the list holds the messages of the export and
        // not those of the loading.
        connect(w.statusBar(), &QStatusBar::messageChanged, this,
                [&](const QString &text) { shown << text; });
        guitest::throughEventLoop([&] { actionOf(w, format)->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        const QString target = path(fileName);
        QCOMPARE(shown, QStringList({createdText, doneText + target}));
        QCOMPARE(w.statusText(), doneText + target);
        QVERIFY(loaded.startsWith("Image "));

        const QByteArray bytes = read(target);
        if (format == "obj") {
            // The last cell has its top-left pixel at column 2, row 1, which is vertex 1 + 1 * 4 +
            // 2 = 7. Its second triangle is top-right, bottom-right, bottom-left: 8 12 11. The
            // file has 12 vertex lines and 12 face lines.
            QVERIFY(bytes.startsWith("v 0 0 10\r\nv 1 0 11\r\n"));
            QVERIFY(bytes.endsWith("f 8 12 11\r\n"));
            QCOMPARE(bytes.count('\n'), 12 + 12);
        } else if (format == "stl") {
            QVERIFY(bytes.startsWith(("solid " + target + "\r\n\r\nfacet normal ").toUtf8()));
            QCOMPARE(bytes.count("facet normal"), 12);
        } else if (format == "3mf") {
            QVERIFY(bytes.startsWith("PK")); // a zip package
            const std::string refusals = packageRefusals(target.toStdString());
            QVERIFY2(refusals.empty(), refusals.c_str());
        } else if (format == "ply") {
            QVERIFY(bytes.startsWith("ply\nformat binary_little_endian 1.0\n"));
            QVERIFY(bytes.contains("\ncomment source relief.bmp\nelement vertex 12\n"));
            QVERIFY(bytes.contains("\nelement face 12\n"));
            // The 11 is the length of "end_header\n". What follows must be exactly 12 vertices of
            // 15 bytes and 12 faces of 13 bytes, 336 bytes together.
            QCOMPARE(bytes.size() - bytes.indexOf("end_header\n") - 11, 12 * 15 + 12 * 13);
        } else if (format == "glb") {
            QVERIFY(bytes.startsWith("glTF"));
            QVERIFY(bytes.contains("\"name\":\"relief.bmp\""));
            // The final triangle as little-endian 32-bit indices 7, 10, 11, which is the OBJ face
            // 8 12 11 counted from zero. The length is passed explicitly because the literal
            // contains zero bytes, at which a plain C string would end.
            QVERIFY(bytes.endsWith(QByteArray::fromRawData("\x07\0\0\0\x0a\0\0\0\x0b\0\0\0", 12)));
        } else {
            // An 80-byte header, a 4-byte count and 12 records of 50 bytes make 684.
            QCOMPARE(bytes.size(), 684);
        }
        // The STL writers leave their tables holding the grid just written.
        if (format.startsWith("stl")) {
            // 12 pixels give 12 vertices, and 12 triangles of three corners give 36 face entries.
            QCOMPARE(w.exportPart().tables.vertices.size(), std::size_t(12));
            QCOMPARE(w.exportPart().tables.faces.size(), std::size_t(36));
        }
        QFile::remove(target);
    }

    void aGaugeFollowsALongExportAndGoesAfterwards_data() { addFormatRows(); }
    void aGaugeFollowsALongExportAndGoesAfterwards()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        const QString bitmap = writeBitmap("gauge.bmp", 300, 200, 0);
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        // A child of a hidden window is never visible, so without this the final check that the
        // gauge has gone would pass whatever the export did.
        w.show();
        open(w, bitmap);
        auto *gauge = w.statusBar()->findChild<QProgressBar *>();
        QVERIFY(gauge);
        QList<int> values;
        // valueChanged is emitted when the value differs from the one before, so repeated reports
        // of one value add nothing to the list.
        connect(gauge, &QProgressBar::valueChanged, this, [&](int v) { values << v; });
        guitest::throughEventLoop([&] { actionOf(w, format)->trigger(); });
        QVERIFY(guitest::errors().isEmpty());
        // The 3MF writer reports once per piece of 65536 lines, six here.
        const int least = format == "3mf" ? 3 : 11;
        QVERIFY2(values.size() >= least, qPrintable(QString::number(values.size())));
        QVERIFY(values.size() <= 101); // redrawn only when the shown value changes
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!gauge->isVisible());
        QFile::remove(path(QString(fileName).replace("relief", "gauge")));
    }

    void exportReadsTheDepthMapOfThatMoment()
    {
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, writeBitmap("first.bmp", 2, 2, 10));
        w.ExportObjItem->trigger();
        QCOMPARE(read(path("first.obj")),
                 QByteArray("v 0 0 10\r\nv 1 0 11\r\nv 0 1 12\r\nv 1 1 13\r\n"
                            "f 1 2 3\r\nf 2 4 3\r\n"));
        // The same file name with other heights: the second export has to use the newly opened map
        // and replace the first.obj already there. Heights kept from the first opening would show
        // as 10 instead of 50.
        open(w, writeBitmap("first.bmp", 2, 2, 50));
        w.ExportObjItem->trigger();
        QVERIFY(read(path("first.obj")).startsWith("v 0 0 50\r\n"));
    }

    void aFailedExportKeepsTheStatusAndReportsThePath_data() { addFormatRows(); }
    void aFailedExportKeepsTheStatusAndReportsThePath()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        const QString bitmap = writeBitmap("blocked.bmp", 3, 3, 0);
        // Has to equal the name the export derives from blocked.bmp, such as blocked.obj or
        // blocked_bin.stl. Otherwise the folder made below would not stand in its way.
        const QString target = path(QString(fileName).replace("relief", "blocked"));
        // A folder where the file should go: the rename onto it fails.
        QVERIFY(QDir().mkpath(target));
        auto windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, bitmap);
        const QString before = w.statusText();
        guitest::throughEventLoop([&] { actionOf(w, format)->trigger(); });
        // One failure must give one message, and the message must name the target.
        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY2(guitest::errors().first().contains(target), qPrintable(guitest::errors().first()));
        QCOMPARE(w.statusText(), before);
        QVERIFY(QFileInfo(target).isDir());
        // Looks for a temporary file left behind after the failed rename. Names starting with a
        // dot are hidden on Unix, so the Hidden filter is needed to see them.
        QCOMPARE(QDir(m_folder.path()).entryList({".blocked*"}, QDir::Files | QDir::Hidden),
                 QStringList());
        QDir(target).removeRecursively();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// after it, as the next line does.
VARDELO_GUI_TEST_MAIN(ExportMenuTest)
#include "exportMenuTest.moc"
