// A long session: open, filter, convert, draw and export 180 times.
// Memory must stay flat; each round's files must be complete. The session
// runs in parts, one process each (CTest runs them side by side): every part
// opens and filters each round and keeps all 180 rounds, so memory held per
// round by any step shows in the part that runs it.
#include "app/form4.h"
#include "tests/support/guiTest.h"

#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

namespace {

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace

class RepeatedUseTest : public QObject {
    Q_OBJECT

private slots:
    void memoryStaysFlatOverManyRounds_data()
    {
        QTest::addColumn<bool>("view");    // convert and draw
        QTest::addColumn<bool>("exports"); // OBJ and binary STL
        QTest::newRow("view") << true << false;
        QTest::newRow("export") << false << true;
    }
    void memoryStaysFlatOverManyRounds()
    {
        QFETCH(bool, view);
        QFETCH(bool, exports);
        QTemporaryDir dir;
        QImage relief(160, 120, QImage::Format_RGB888);
        for (int y = 0; y < relief.height(); ++y)
            for (int x = 0; x < relief.width(); ++x)
                relief.setPixelColor(x, y, QColor::fromHsv(0, 0, (x * 3 + y * 5) % 256));
        const QString path = dir.filePath(QStringLiteral("relief.bmp"));
        QVERIFY(relief.save(path, "BMP"));

        VardeloWindows windows = guitest::shownWindows();
        TForm4 &w = *windows.main;
        w.chooseOpenFile = [&] { return path; };

        // Resident memory after rounds 20, 140 and 180. The allocator's free
        // lists are trimmed first, so what stays resident is what is held.
        long resident[3] = {};
        const int rounds = 180;
        for (int round = 1; round <= rounds; ++round) {
            w.OpenBMPfile1Click();
            w.TrackBar1->setValue(1 + round % 40);
            w.TrackBar2->setValue(1 + round % 50);
            if (view) {
                w.Button1Click();
                QCoreApplication::processEvents(); // draws the new mesh
            }
            if (exports) {
                w.ExportObjClick();
                w.ExportStlBinaryClick();
            }
            if (round == 20 || round == 140 || round == 180) {
                malloc_trim(0);
                resident[round == 20 ? 0 : round == 140 ? 1 : 2] = residentKiB();
            }
        }
        QVERIFY(guitest::errors().isEmpty());
        if (exports)
            QCOMPARE(QFile(dir.filePath(QStringLiteral("relief_bin.stl"))).size(),
                     qint64(84 + 50 * 2 * 159 * 119));
        qInfo("resident memory after rounds 20, 140, 180: %ld, %ld, %ld KiB (%+ld, %+ld KiB)",
              resident[0], resident[1], resident[2], resident[1] - resident[0],
              resident[2] - resident[1]);
        if (guitest::underSanitizer())
            QSKIP(
                "the sanitizer's quarantine keeps freed memory resident; leaks are its own check");
        // Caches, allocator arenas and the filter threads' scratch lines
        // settle first: each worker's grows when it first takes a share of
        // a pass, which on many cores takes a hundred rounds or so. A leak
        // of one depth map per round would add 40 x 76 KiB in the last 40.
        QVERIFY2(resident[2] - resident[1] < 1536,
                 qPrintable(QString::number(resident[2] - resident[1])));
    }
};

VARDELO_GUI_TEST_MAIN(RepeatedUseTest)
#include "repeatedUseTest.moc"
