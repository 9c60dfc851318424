// Maps at the edges of what the program takes, and memory running out in
// the middle of a conversion: each is handled or reported, and the program
// goes on.
#include "app/form3.h"
#include "app/form4.h"
#include "app/startup.h"
#include "tests/support/guiTest.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Caps the address space for the lifetime of the object.
class AddressSpaceLimit {
public:
    // Reads the current size of the address space from the first field of statm, which counts
    // pages, and allows extraBytes on top. The cap is therefore headroom beyond what the process
    // already has mapped, however large that is.
    explicit AddressSpaceLimit(rlim_t extraBytes)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        QFile status(QStringLiteral("/proc/self/statm"));
        status.open(QIODevice::ReadOnly);
        const rlim_t used = rlim_t(status.readAll().split(' ').value(0).toULongLong()) * 4096;
        rlimit capped = m_saved;
        // Lowers only the soft limit. The hard limit keeps its saved value, so the destructor may
        // raise the soft one again without privileges.
        capped.rlim_cur = used + extraBytes;
        setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a patterned 8-bit BMP into m_dir and returns its path. Samples wrap at 256, so x = 20
    // in row 0 gives 260 % 256 = 4. Failure ends the run through qFatal, because QVERIFY returns
    // without a value and cannot be used in a function that returns one.
    QString writeMap(const QString &name, int w, int h)
    {
        QImage map(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                map.scanLine(y)[x] = uchar((x * 13 + y * 7) % 256);
        const QString path = m_dir.filePath(name);
        if (!map.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Runs before each test function and each data row, so an error reported by one case is not
    // counted in the next.
    void init() { guitest::errors().clear(); }

    void extremeShapesConvertAndExport_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1 x 1") << 1 << 1;
        QTest::newRow("1 x 20000") << 1 << 20000;
        QTest::newRow("20000 x 1") << 20000 << 1;
        QTest::newRow("2 x 2") << 2 << 2;
    }

    void extremeShapesConvertAndExport()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        const QString path =
            writeMap(QStringLiteral("map %1x%2.bmp").arg(width).arg(height), width, height);
        // Answers the file dialog. The lambda refers to the local path, which must stay alive
        // while the window may still ask.
        w.chooseOpenFile = [&] { return path; };
        guitest::throughEventLoop([&] {
            w.OpenBMPfile1Click();
            w.Button1Click();
        });
        QCOMPARE(w.statusText(), QStringLiteral("Done...3D Mesh Created"));
        QVERIFY(!windows.progress->isVisible());
        QCoreApplication::processEvents(); // draws it
        guitest::throughEventLoop([&] {
            w.ExportObjClick();
            w.ExportStlAsciiClick();
            w.ExportStlBinaryClick();
        });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        // Drops the four characters of ".bmp"; the exports are expected beside the map under the
        // same stem.
        const QString stem = path.chopped(4);
        // Each square of four neighbouring samples gives two triangles: 2 x 2 has 2 facets, and a
        // map one sample wide or high has none. A binary STL is an 80-byte header, a 4-byte count
        // and 50 bytes per facet, so those sizes are 184 and 84 bytes.
        const qint64 facets = 2 * qint64(width - 1) * (height - 1);
        QCOMPARE(QFile(stem + QStringLiteral("_bin.stl")).size(), 84 + 50 * facets);
        QVERIFY(QFile(stem + QStringLiteral(".obj")).size() > 0);
    }

    void runningOutOfMemoryWhileConvertingIsReported()
    {
        if (guitest::underSanitizer())
            QSKIP("the sanitizer reserves more address space than any limit leaves");
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        const QString path = writeMap(QStringLiteral("big.bmp"), 6000, 6000);
        w.chooseOpenFile = [&] { return path; };
        // Opened before the limit applies, so that memory runs out in the conversion and not while
        // loading.
        w.OpenBMPfile1Click();
        {
            // The mesh of 36 million pixels needs about 860 MB.
            AddressSpaceLimit limit(300u << 20);
            // The 300 MB of headroom is well below what the mesh needs. The limit ends with this
            // block, so the checks and the second conversion run with the old one.
            guitest::throughEventLoop([&] { w.Button1Click(); });
        }
        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY2(guitest::errors().first().contains(QStringLiteral("memory")),
                 qPrintable(guitest::errors().first()));
        QVERIFY(!windows.progress->isVisible());
        QVERIFY(w.statusText() != QStringLiteral("Done...3D Mesh Created"));

        // The program goes on: a smaller map converts afterwards.
        const QString small = writeMap(QStringLiteral("small.bmp"), 50, 40);
        w.chooseOpenFile = [&] { return small; };
        guitest::throughEventLoop([&] {
            w.OpenBMPfile1Click();
            w.Button1Click();
        });
        QCOMPARE(w.statusText(), QStringLiteral("Done...3D Mesh Created"));
    }
};

VARDELO_GUI_TEST_MAIN(FaultsTest)
#include "faultsTest.moc"
