// The blur, bilateral and invert commands of the main window: what crosses
// the C boundary (seen by a recording stand-in for Kestrov) and what the
// preview and the working depth map show (with the real library).
#include "app/form4.h"
#include "app/startup.h"
#include "app/timage.h"
#include "image/imageIOVideo.h"
#include "record/image.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

// The stand-in's log of every call since the last clear.
struct Recorder {
    KestrovApi api;
    // Both pointers lead into the loaded recorder library, so they must come from the same copy
    // that api calls.
    const char *(*log)();
    void (*clear)();

    static Recorder &get()
    {
        // Built on first use and then shared by every test, log included. A test therefore has to
        // clear the log before the calls it wants to see.
        static Recorder recorder = [] {
            Recorder r{loadKestrov(KESTROV_RECORDER_PATH), nullptr, nullptr};
            // RTLD_NOLOAD opens nothing new: it returns a handle only for a library already in
            // memory. That is why loadKestrov runs first, and why log and clear see the calls made
            // through api.
            void *library = dlopen(KESTROV_RECORDER_PATH, RTLD_NOW | RTLD_NOLOAD);
            r.log = reinterpret_cast<const char *(*)()>(dlsym(library, "recorderLog"));
            r.clear = reinterpret_cast<void (*)()>(dlsym(library, "recorderClear"));
            return r;
        }();
        return recorder;
    }
    // fromLatin1 copies the text, so a result already taken does not change when later calls are
    // logged.
    QString text() const { return QString::fromLatin1(log()); }
};

// The frame every command wraps around its own calls, on a 5 x 4 map.
QString frame(const char *filter, const QString &own)
{
    // The text in own is set right before deleteFilter, so it must end with its own line break or
    // be empty. For "invert" with "run" the frame comes to five lines: create, two images, run,
    // delete.
    return QStringLiteral(
               "createFilter %1\nsetParameterImage inImage 5x4\nsetParameterImage outImage 5x4\n%2"
               "deleteFilter\n")
        .arg(QLatin1String(filter), own);
}

// Red, green and blue of every pixel, for comparing pictures.
QList<QRgb> levels(const QImage &picture)
{
    // Alpha is masked off, so pictures that differ only there compare equal. The list runs row by
    // row and does not hold the width or height; a test that cares about the size has to check it
    // separately.
    QList<QRgb> out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out << (picture.pixel(x, y) & 0xFFFFFFu);
    return out;
}

QImage inverted(const QImage &picture)
{
    // The conversion yields a picture of its own, so the caller's stays as it was. Inverting turns
    // a level of 30 into 225 and leaves alpha alone.
    QImage copy = picture.convertToFormat(QImage::Format_RGB32);
    copy.invertPixels();
    return copy;
}

// The real library run directly on a picture, as the commands should.
QImage filtered(QImage picture, const char *name,
                const std::function<void(KestrovFilter)> &parameters)
{
    // Makes the same calls in the same order as the recorded frame: create, both images,
    // parameters, run. The result is thus an independent expectation for what the windows show.
    const KestrovApi &k = linkedKestrov();
    TFImage *in = bitmapToImage(picture);
    TFImage *out = createImageLike(in);
    KestrovFilter filter = k.createFilter(name);
    k.setParameterImage(filter, "inImage", in);
    k.setParameterImage(filter, "outImage", out);
    parameters(filter);
    k.run(filter);
    QImage result(out->width, out->height, QImage::Format_RGB32);
    // Copied row by row, since the library's rows lie packed at y * width while QImage places its
    // own through scanLine. This has to happen before freeImage gives up the pixels.
    for (int y = 0; y < out->height; ++y)
        std::memcpy(result.scanLine(y), out->pixels + std::size_t(y) * out->width,
                    std::size_t(out->width) * 4);
    freeImage(in);
    freeImage(out);
    k.deleteFilter(filter);
    return result;
}

} // namespace

// Qt Test calls initTestCase once and init before every test function and data row. A slot whose
// name ends in _data fills the rows for the slot of the same name.
class FilterCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the shared grey bitmap, written once and only read by the tests after that.
    QString m_bitmap;

    // A small relief with a step: what the filters change is visible.
    QString writeBitmap()
    {
        QImage bitmap(5, 4, QImage::Format_RGB888);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // The step lifts the levels from 70 at x = 2 to 180 at x = 3 in the top row. The
                // highest value is 30 + 80 + 15 + 90 = 215, so nothing overflows a byte.
                const int v = 30 + 20 * x + 5 * y + (x >= 3 ? 90 : 0);
                bitmap.setPixel(x, y, qRgb(v, v, v));
            }
        const QString path = m_dir.filePath(QStringLiteral("relief.bmp"));
        if (!bitmap.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Opens the shared bitmap through the window's own command, with chooseOpenFile answering in
    // place of a dialog. The lambda holds a copy of the path and so does not depend on this
    // object.
    void open(TForm4 &w)
    {
        const QString path = m_bitmap;
        w.chooseOpenFile = [path] { return path; };
        w.OpenBMPfile1Click();
    }

    static QImage asLoaded(const QString &path)
    {
        // The same 32-bit format as the expected pictures built by filtered and inverted, so their
        // pixels compare directly.
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // After a command the filter handle and both image records must be null again. A failed
    // QCOMPARE returns from this helper only: the test is marked as failed, but its caller carries
    // on.
    static void expectSlotsEmpty(TForm4 &w)
    {
        QCOMPARE(w.filterHandle, nullptr);
        QCOMPARE(w.inRecord, nullptr);
        QCOMPARE(w.outRecord, nullptr);
    }

private slots:
    void initTestCase() { m_bitmap = writeBitmap(); }
    // The error list is shared, so an error left by one test or row would otherwise count against
    // the next.
    void init() { guitest::errors().clear(); }

    // Start-up moves the blur radius to 0 with "Gaussian" checked: the blur
    // frame runs without a filter and without a bitmap, and nothing fails.
    void startUpRunsTheBlurFrameWithoutFiltering()
    {
        Recorder &r = Recorder::get();
        // Cleared before the windows are made, because here the calls made while creating them are
        // the subject.
        r.clear();
        VardeloWindows windows = createWindows(r.api);
        QCOMPARE(
            r.text(),
            QStringLiteral("initialize\ncreateFilter filterBlur\nsetParameterImage inImage 1x1\n"
                           "setParameterImage outImage 1x1\nsetParameterInteger mode 2\n"
                           "deleteFilter\n"));
        QVERIFY(windows.main->Image1->picture().isNull());
        QVERIFY(guitest::errors().isEmpty());
        expectSlotsEmpty(*windows.main);
    }

    void callsAtTheBoundary_data()
    {
        // The action picks a branch in the test below; calls is the whole log expected from it. An
        // empty text means that nothing at all may reach the library.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("calls");
        // Gaussian at 0 still sets the mode, but neither a radius nor a run follows. Fast at 0,
        // the next row, sends both.
        QTest::newRow("Gaussian at 0 runs no filter")
            << "gaussian0" << frame("filterBlur", "setParameterInteger mode 2\n");
        QTest::newRow("Fast at 0 runs with mode 0, radius 0")
            << "fast0"
            << frame("filterBlur",
                     "setParameterInteger mode 0\nsetParameterInteger radius 0\nrun\n");
        QTest::newRow("anisotropic at 35")
            << "anisotropic35"
            << frame("filterBlur",
                     "setParameterInteger mode 1\nsetParameterInteger radius 35\nrun\n");
        QTest::newRow("switching blur type runs nothing") << "switchType"
                                                          << "";
        // The domain slider counts tenths and the range slider hundredths: 40 gives 4, and the
        // untouched range at 30 gives 0.3.
        QTest::newRow("domain 40 right after start-up")
            << "domain40"
            << frame("filtersmoothbilateral",
                     "setParameterFloat domainSigma 4\nsetParameterFloat rangeSigma 0.3\nrun\n");
        QTest::newRow("range 30 to 31 after domain 40")
            << "domain40range31"
            << frame("filtersmoothbilateral",
                     "setParameterFloat domainSigma 4\nsetParameterFloat rangeSigma 0.31\nrun\n");
        QTest::newRow("invert") << "invert" << frame("invert", "run\n");
        QTest::newRow("invert before any open") << "invertUnopened"
                                                << "";
    }

    void callsAtTheBoundary()
    {
        QFETCH(QString, action);
        QFETCH(QString, calls);
        Recorder &r = Recorder::get();
        // New windows for every row, so sliders and buttons are back at their start positions.
        VardeloWindows windows = createWindows(r.api);
        TForm4 &w = *windows.main;
        if (action != "invertUnopened")
            open(w);
        // Moves that set the scene up are not what the row is about.
        if (action == "gaussian0" || action == "fast0") {
            if (action == "fast0")
                w.RadioButton1->click();
            // The slider starts at 0, and setting a value it already has sends no signal. Moving
            // it to 10 first makes the later move to 0 a real change.
            w.TrackBar1->setValue(10);
        }
        if (action == "domain40range31")
            w.TrackBar2->setValue(40);
        // Drops the calls of start-up, opening and scene setting, so the comparison sees the
        // action alone.
        r.clear();

        if (action == "gaussian0" || action == "fast0")
            w.TrackBar1->setValue(0);
        else if (action == "anisotropic35") {
            // The type is chosen before the radius moves. The row expects a single frame, so the
            // click itself must not add one.
            w.RadioButton2->click();
            w.TrackBar1->setValue(35);
        } else if (action == "switchType")
            w.RadioButton1->click();
        else if (action == "domain40")
            w.TrackBar2->setValue(40);
        else if (action == "domain40range31") {
            // Guards the row's premise: the move to 31 is a single step only if the range still
            // stands at 30.
            QCOMPARE(w.TrackBar3->value(), 30);
            w.TrackBar3->setValue(31);
        } else if (action.startsWith("invert"))
            w.InvertDepthmap1->trigger();

        QCOMPARE(r.text(), calls);
        if (action == "gaussian0" || action == "fast0")
            QCOMPARE(w.Label3->text(), QStringLiteral("0"));
        // Both domain rows leave the slider at 40, so they share the label "4".
        if (action.startsWith("domain40"))
            QCOMPARE(w.Label5->text(), QStringLiteral("4"));
        if (action == "domain40range31")
            QCOMPARE(w.Label7->text(), QStringLiteral("0.31"));
        expectSlotsEmpty(w);
        QVERIFY(guitest::errors().isEmpty());
    }

    // The labels' texts are what is sent: the slider ends of both ranges.
    void valueLabelsAreTheParameters_data()
    {
        // 2 stands for the domain slider and 3 for the range slider. Position 50 gives 50 / 10 = 5
        // for the domain, position 10000 gives 10000 / 100 = 100 for the range.
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // Holds the log from the first parameter's name to the second one's value; the test adds
        // the opening setParameterFloat and the closing run. The slider that is not moved shows
        // its start value, 3 or 0.3.
        QTest::addColumn<QString>("sent");
        QTest::newRow("domain 1") << 2 << 1 << "0.1"
                                  << "domainSigma 0.1\nsetParameterFloat rangeSigma 0.3";
        QTest::newRow("domain 50") << 2 << 50 << "5"
                                   << "domainSigma 5\nsetParameterFloat rangeSigma 0.3";
        QTest::newRow("range 1") << 3 << 1 << "0.01"
                                 << "domainSigma 3\nsetParameterFloat rangeSigma 0.01";
        QTest::newRow("range 10000") << 3 << 10000 << "100"
                                     << "domainSigma 3\nsetParameterFloat rangeSigma 100";
    }

    void valueLabelsAreTheParameters()
    {
        QFETCH(int, slider);
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(QString, sent);
        Recorder &r = Recorder::get();
        VardeloWindows windows = createWindows(r.api);
        TForm4 &w = *windows.main;
        open(w);
        // Leaves out the calls of start-up and opening; only the frame of the slider move may
        // remain.
        r.clear();
        (slider == 2 ? w.TrackBar2 : w.TrackBar3)->setValue(position);
        QCOMPARE((slider == 2 ? w.Label5 : w.Label7)->text(), label);
        QCOMPARE(r.text(), frame("filtersmoothbilateral", "setParameterFloat " + sent + "\nrun\n"));
    }

    // A label that holds no number ends the command at the error display;
    // the pictures stay, and handle and records are still released.
    void unreadableLabelEndsTheCommandAndReleasesEverything()
    {
        Recorder &r = Recorder::get();
        VardeloWindows windows = createWindows(r.api);
        TForm4 &w = *windows.main;
        open(w);
        const QList<QRgb> before = levels(w.Image1->picture());
        // The bad text goes into the domain label while the range slider is moved. Moving the
        // domain slider would write a fresh number over it before the command could read it.
        w.Label5->setText(QStringLiteral("many"));
        r.clear();
        guitest::throughEventLoop([&] { w.TrackBar3->setValue(31); });
        QCOMPARE(guitest::errors().size(), 1);
        // The frame was opened and closed again without a run in between, so the failure came
        // after the filter was created and before it worked on the map.
        QVERIFY(r.text().endsWith(QStringLiteral("deleteFilter\n")));
        QVERIFY(!r.text().contains(QStringLiteral("run")));
        QCOMPARE(levels(w.Image1->picture()), before);
        QCOMPARE(levels(w.Image3->picture()), before);
        expectSlotsEmpty(w);
    }

    void gaussianAtZeroRestoresTheAsLoadedMap()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w);
        const QList<QRgb> original = levels(asLoaded(m_bitmap));
        w.TrackBar1->setValue(30);
        // Without a visible change at 30, finding the original again at 0 would prove nothing.
        QVERIFY(levels(w.Image3->picture()) != original);
        w.TrackBar1->setValue(0);
        QCOMPARE(levels(w.Image1->picture()), original);
        QCOMPARE(levels(w.Image3->picture()), original);
    }

    // Filters never stack: each starts again from the as-loaded map.
    void invertThenSmoothingSmoothsTheAsLoadedMap()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w);
        w.InvertDepthmap1->trigger();
        w.TrackBar2->setValue(40);
        // The expectation starts from the bitmap as loaded, not from its inverse. The domain is 40
        // / 10 = 4, and the range keeps its start value of 0.3.
        const QImage expected =
            filtered(asLoaded(m_bitmap), "filtersmoothbilateral", [](KestrovFilter f) {
                linkedKestrov().setParameterFloat(f, "domainSigma", 4.0f);
                linkedKestrov().setParameterFloat(f, "rangeSigma", 0.3f);
            });
        // Makes sure the smoothing changes this bitmap at all; otherwise an untouched map would
        // pass as well.
        QVERIFY(levels(expected) != levels(asLoaded(m_bitmap)));
        QCOMPARE(levels(w.Image3->picture()), levels(expected));
        QCOMPARE(levels(w.Image1->picture()), levels(expected));
    }

    void invertTwiceEqualsInvertOnce()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w);
        w.InvertDepthmap1->trigger();
        w.InvertDepthmap1->trigger();
        // A level of 30 becomes 225 on the first command and again on the second, since both start
        // from the loaded map. If they stacked, the second would bring back 30.
        const QList<QRgb> once = levels(inverted(asLoaded(m_bitmap)));
        QCOMPARE(levels(w.Image3->picture()), once);
        QCOMPARE(levels(w.Image1->picture()), once);
    }

    // The working map is a height field at 8 bits too: the red channel of
    // the command's result on the colour bitmap as loaded, and what an
    // export then writes.
    void theWorkingFieldIsTheResultsRedChannel_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("fast") << "fast";
        QTest::newRow("gaussian 0") << "gaussian 0";
        QTest::newRow("bilateral") << "bilateral";
        QTest::newRow("invert") << "invert";
    }

    void theWorkingFieldIsTheResultsRedChannel()
    {
        QFETCH(QString, command);
        QImage colour = asLoaded(m_bitmap);
        // Red keeps the relief while green falls with x and blue rises with y; the first pixel
        // becomes (30, 250, 0). A height taken from another channel or from a grey mix would
        // therefore show.
        for (int y = 0; y < colour.height(); ++y)
            for (int x = 0; x < colour.width(); ++x)
                colour.setPixel(x, y, qRgb(qRed(colour.pixel(x, y)), 250 - 40 * x, 17 * y));
        const QString path = m_dir.filePath(QStringLiteral("colour.bmp"));
        QVERIFY(colour.save(path, "BMP"));
        const KestrovApi &k = linkedKestrov();
        // Stays the plain bitmap for "gaussian 0", which has to restore it; the other commands
        // replace it below.
        QImage expected = colour;
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.chooseOpenFile = [path] { return path; };
        w.OpenBMPfile1Click();
        if (command == "fast") {
            w.RadioButton1->click();
            w.TrackBar1->setValue(120);
            expected = filtered(colour, "filterBlur", [&k](KestrovFilter f) {
                k.setParameterInteger(f, "mode", 0);
                k.setParameterInteger(f, "radius", 120);
            });
        } else if (command == "gaussian 0") {
            // The first move filters the map, the second has to undo that.
            w.TrackBar1->setValue(50);
            w.TrackBar1->setValue(0);
        } else if (command == "bilateral") {
            // Position 500 is a range of 500 / 100 = 5, and the domain keeps its start value of 3.
            w.TrackBar3->setValue(500);
            expected = filtered(colour, "filtersmoothbilateral", [&k](KestrovFilter f) {
                k.setParameterFloat(f, "domainSigma", 3.0f);
                k.setParameterFloat(f, "rangeSigma", 5.0f);
            });
        } else {
            w.InvertDepthmap1->trigger();
            expected = inverted(colour);
        }
        QVERIFY(guitest::errors().isEmpty());
        if (command != "gaussian 0")
            QVERIFY(levels(expected) != levels(colour));
        QVERIFY(!w.highPrecisionLoaded());
        // Reads the reds row by row, the order in which the heights are compared.
        const auto redsOf = [](const QImage &picture) {
            std::vector<std::uint8_t> reds;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    reds.push_back(std::uint8_t(qRed(picture.pixel(x, y))));
            return reds;
        };
        // The loaded field must still hold the original reds after the command, because later
        // commands start from it. Only the working field takes the result.
        QCOMPARE(w.loadedField().depth, SampleDepth::U8);
        QCOMPARE(w.loadedField().heights, redsOf(colour));
        const HeightField &working = w.workingField();
        QCOMPARE(working.depth, SampleDepth::U8);
        QCOMPARE(working.width, 5);
        QCOMPARE(working.height, 4);
        QCOMPARE(working.heights, redsOf(expected));
        QCOMPARE(levels(w.Image3->picture()), levels(expected));

        // The export is looked for beside the opened bitmap, under the same name with the obj
        // extension.
        w.ExportObjItem->trigger();
        QFile obj(m_dir.filePath(QStringLiteral("colour.obj")));
        QVERIFY(obj.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so the carriage return is still there to
        // compare. For invert the first height is 255 - 30 = 225.
        QCOMPARE(obj.readLine(),
                 QByteArray("v 0 0 ") + QByteArray::number(working.at(0, 0)) + "\r\n");
    }

    void invertBeforeAnyOpenChangesNothing()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // Nothing has been opened, so there is no map to invert; the command must pass quietly,
        // without a picture or an error.
        w.InvertDepthmap1->trigger();
        QVERIFY(w.Image1->picture().isNull());
        QVERIFY(w.Image3->picture().isNull());
        QVERIFY(guitest::errors().isEmpty());
    }

    void workingMapKeepsTheAsLoadedSize_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("fast") << "fast";
        QTest::newRow("anisotropic") << "anisotropic";
        QTest::newRow("gaussian") << "gaussian";
        QTest::newRow("bilateral") << "bilateral";
        QTest::newRow("invert") << "invert";
    }

    void workingMapKeepsTheAsLoadedSize()
    {
        QFETCH(QString, command);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w);
        // Gaussian is already checked at start-up, so its row needs no click. All three blur rows
        // then reach the last branch below, which sets the radius to 120.
        if (command == "fast")
            w.RadioButton1->click();
        if (command == "anisotropic")
            w.RadioButton2->click();
        if (command == "bilateral")
            w.TrackBar3->setValue(500);
        else if (command == "invert")
            w.InvertDepthmap1->trigger();
        else
            w.TrackBar1->setValue(120);
        // Both the picture and the widget that shows it must keep 5 x 4; the check after them
        // makes sure the command really changed the map.
        QCOMPARE(w.Image3->picture().size(), QSize(5, 4));
        QCOMPARE(w.Image3->size(), QSize(5, 4));
        QVERIFY(levels(w.Image3->picture()) != levels(asLoaded(m_bitmap)));
        QVERIFY(guitest::errors().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it; without that its meta-object code would be undefined at link time.
VARDELO_GUI_TEST_MAIN(FilterCommandsTest)
#include "filterCommandsTest.moc"
