// Export > Export Mesh... and the cancel of long work, through the real
// windows: the dialog's choice reaches the file (read back by readers of
// our own), the dialog remembers its options, and Cancel leaves no file and
// keeps the earlier file or mesh; the typed extension picks the format, and
// replacing a file or writing a huge one is asked first.
#include "app/exportDialog.h"
#include "app/form3.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "formats/outputFormats.h"
#include "tests/support/guiTest.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/solidFacts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <optional>

namespace {

// A file that cannot be opened gives an empty string, which then fails a comparison with the
// expected content.
std::string bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The bounds start inside out, so the first point sets both ends. A mesh without vertices leaves
// them that way and fails a check against real dimensions.
struct Box {
    std::array<double, 3> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    std::size_t triangles = 0;
    void add(const std::array<float, 3> &p)
    {
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], double(p[i]));
            high[i] = std::max(high[i], double(p[i]));
        }
    }
};

// Takes every vertex in the list, whether a triangle uses it or not, so a stray vertex outside the
// solid shows in the box.
Box boxOf(const ReadMesh &mesh)
{
    Box box;
    for (const auto &v : mesh.vertices)
        box.add(v);
    box.triangles = mesh.triangles.size();
    return box;
}

// Binary PLY as Vardelo's header declares it: x, y, z floats and three
// colour bytes per vertex.
Box plyBox(const std::string &bytes)
{
    Box box;
    // The text up to this marker is the header; the vertex records start right after the marker's
    // line break.
    const std::size_t end = bytes.find("end_header\n");
    const std::string header = bytes.substr(0, end);
    std::size_t vertices = 0;
    std::sscanf(header.c_str() + header.find("element vertex"), "element vertex %zu", &vertices);
    std::sscanf(header.c_str() + header.find("element face"), "element face %zu", &box.triangles);
    const char *at = bytes.data() + end + std::strlen("end_header\n");
    // A record is 15 bytes: three 4-byte floats and three colour bytes. Only the first 12 are
    // copied, and by memcpy, because a step of 15 leaves the floats unaligned.
    for (std::size_t i = 0; i < vertices; ++i, at += 15) {
        std::array<float, 3> p;
        std::memcpy(p.data(), at, sizeof p);
        box.add(p);
    }
    return box;
}

// The POSITION accessor's min and max of a GLB's first primitive, in the
// mesh's axes.
Box glbBox(const std::string &bytes)
{
    Box box;
    std::uint32_t jsonLength = 0;
    // A GLB opens with a 12-byte file header, then the first chunk's 4-byte length and 4-byte
    // type, so the length is at 12 and the JSON text starts at 20.
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    const auto document = nlohmann::json::parse(bytes.substr(20, jsonLength));
    const auto &primitive = document["meshes"][0]["primitives"][0];
    const auto &position = document["accessors"][primitive["attributes"]["POSITION"].get<int>()];
    // glTF is Y-up: (x, height, row) back to (column, row, height).
    const int axisOf[3] = {0, 2, 1};
    // Reads the bounds the file declares, not its vertex data. Height is axis 2 of the mesh but
    // component 1 in the file, which is why the lookup swaps the last two.
    for (int i = 0; i < 3; ++i) {
        box.low[i] = position["min"][axisOf[i]].get<double>();
        box.high[i] = position["max"][axisOf[i]].get<double>();
    }
    // Three indices make a triangle, so the count of the index accessor is divided by 3.
    box.triangles = document["accessors"][primitive["indices"].get<int>()]["count"].get<int>() / 3;
    return box;
}

} // namespace

// Runs exports and conversions through the main window with prepared answers in place of its
// dialogs, then judges the outcome by the status text, the files in the folder and the recorded
// questions and errors. A test sets m_answer and the choice before it triggers an action, since
// both are read while the action runs.
class ExportMeshTest : public QObject, protected guitest::WindowFixture {
    Q_OBJECT

    // The questions asked before writing, and the answer they get.
    QStringList m_asked;
    // Read when the question is asked, not when the handler is installed, so a test may change it
    // after init.
    bool m_answer = true;

    QString writeBitmap(const QString &name, int width, int height,
                        const std::function<int(int, int)> &grey)
    {
        return guitest::writeGreyBitmap(m_dir.filePath(name), width, height, grey);
    }

    void open(const QString &path)
    {
        w().chooseOpenFile = [path] { return path; };
        w().OpenBMPfile1Click();
    }

    void exportAs(const ExportChoice &choice)
    {
        // Stands in for the export dialog and returns a copy of the choice, so later changes to
        // the caller's object have no effect on it.
        w().chooseExport = [choice] { return choice; };
        guitest::throughEventLoop([&] { w().ExportMesh1->trigger(); });
    }

    // Presses Cancel at the first progress report past zero.
    void cancelOnFirstReport()
    {
        // Connected before the work starts and left in place until cleanup or an explicit
        // disconnect, so every long task in between is cancelled too.
        connect(progress().Gauge1, &QProgressBar::valueChanged, this, [this](int value) {
            if (value > 0)
                progress().CancelButton->click();
        });
    }

    QStringList filesInFolder() const
    {
        // Sorted by name, so two listings compare directly; an extra temporary file shows up as
        // well as a missing one.
        return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void init()
    {
        // The windows must exist before w() can be given its handler. Questions and answer are
        // reset because the test object is shared by all rows.
        m_windows.emplace(guitest::shownWindows());
        m_asked.clear();
        m_answer = true;
        w().askToProceed = [this](const QString &, const QString &question) {
            m_asked << question;
            return m_answer;
        };
    }
    void cleanup()
    {
        // The gauge belongs to the windows, so the connection is cut while they still exist.
        disconnect(progress().Gauge1, nullptr, this, nullptr);
        m_windows.reset();
    }

    void solidModelHasTheAskedBox_data()
    {
        // The names have to suit the formats, since the ending of a file name can override the
        // chosen format.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("obj") << int(ExportFormat::Obj) << "solid.obj";
        QTest::newRow("stl ascii") << int(ExportFormat::StlAscii) << "solid.stl";
        QTest::newRow("stl binary") << int(ExportFormat::StlBinary) << "solid_bin.stl";
        QTest::newRow("3mf") << int(ExportFormat::ThreeMf) << "solid.3mf";
        QTest::newRow("ply") << int(ExportFormat::Ply) << "solid.ply";
        QTest::newRow("glb") << int(ExportFormat::Glb) << "solid.glb";
    }

    // A 3 x 4 map, 30 mm wide with a 6 mm relief on a 3 mm base: 15 mm per
    // pixel, 45 mm deep, from 3 mm below the lowest sample (grey 0) to 6 mm.
    void solidModelHasTheAskedBox()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        open(writeBitmap(QStringLiteral("solid.bmp"), 3, 4,
                         [](int c, int r) { return c == 1 && r == 1 ? 255 : 0; }));
        ExportChoice choice;
        choice.format = ExportFormat(format);
        // In order: solid, width, relief height and base thickness, the last three in millimetres.
        choice.solid = {true, 30, 6, 3};
        choice.path = m_dir.filePath(name);
        exportAs(choice);
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QVERIFY(w().statusText().endsWith(choice.path));

        const std::string bytes = bytesOf(choice.path);
        Box box;
        // The expected box is written in millimetres; glTF lengths are metres, so 30 mm must
        // appear as 0.03 in a GLB.
        double unit = 1; // model units per mm
        switch (choice.format) {
        case ExportFormat::Obj: box = boxOf(readObj(bytes)); break;
        case ExportFormat::StlAscii: box = boxOf(readStlAscii(bytes)); break;
        case ExportFormat::StlBinary: box = boxOf(readStlBinary(bytes)); break;
        case ExportFormat::ThreeMf: box = boxOf(readThreeMf(choice.path.toStdString())); break;
        case ExportFormat::Ply: box = plyBox(bytes); break;
        case ExportFormat::Glb:
            box = glbBox(bytes);
            unit = 0.001;
            break;
        }
        // The tolerance is scaled along with the lengths, so a GLB is held to the same 0.0001 mm
        // as the other formats.
        const std::array<double, 3> low{0, 0, -3}, high{30, 45, 6};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(std::abs(box.low[i] - low[i] * unit) < 1e-4 * unit,
                     qPrintable(QString("low %1: %2").arg(i).arg(box.low[i])));
            QVERIFY2(std::abs(box.high[i] - high[i] * unit) < 1e-4 * unit,
                     qPrintable(QString("high %1: %2").arg(i).arg(box.high[i])));
        }
        // 12 top triangles, the walls' and the bottom's beyond them.
        QVERIFY2(box.triangles > 12, qPrintable(QString::number(box.triangles)));
    }

    void adaptiveMeshOfAPlaneHasFewerTriangles()
    {
        // The highest grey is 2 * 39 + 3 * 29 = 165, so the plane fits in a byte and no clipping
        // bends it.
        open(writeBitmap(QStringLiteral("plane.bmp"), 40, 30,
                         [](int c, int r) { return 2 * c + 3 * r; }));
        ExportChoice choice;
        choice.format = ExportFormat::StlBinary;
        choice.path = m_dir.filePath(QStringLiteral("grid_bin.stl"));
        exportAs(choice);
        const Box grid = boxOf(readStlBinary(bytesOf(choice.path)));
        // Two triangles for each of the 39 * 29 cells: 2262.
        QCOMPARE(grid.triangles, std::size_t(2 * 39 * 29));

        choice.adaptive = true;
        choice.bound = 0.5;
        choice.path = m_dir.filePath(QStringLiteral("adaptive_bin.stl"));
        exportAs(choice);
        const Box adaptive = boxOf(readStlBinary(bytesOf(choice.path)));
        // Two triangles could cover a plane; up to 8 are allowed, so the test does not depend on
        // how the mesher splits it.
        QVERIFY2(adaptive.triangles > 0 && adaptive.triangles <= 8,
                 qPrintable(QString::number(adaptive.triangles)));
        // The plane's highest point is its last corner, so equal upper bounds show that thinning
        // kept the full extent and the full height.
        QCOMPARE(adaptive.high, grid.high);
        QVERIFY2(w().statusText().endsWith(QStringLiteral(" triangles, max error 0.5)")),
                 qPrintable(w().statusText()));
        QVERIFY(guitest::errors().isEmpty());
    }

    // The dialog offers the format table's formats in its order; each gives
    // its own choice and file name.
    void dialogOffersEveryFormat_data()
    {
        QTest::addColumn<int>("index");
        // Each row carries the format's id, and the test uses that as an index into the table, so
        // an id has to equal its position there.
        for (const OutputFormat &format : kOutputFormats)
            QTest::newRow(format.cliName.data()) << int(format.id);
    }
    void dialogOffersEveryFormat()
    {
        QFETCH(int, index);
        const OutputFormat &format = kOutputFormats[index];
        // The bitmap need not exist: the dialog takes only the folder and base name from this path
        // to suggest a file.
        ExportMeshDialog dialog(m_dir.filePath(QStringLiteral("relief.bmp")), 4, 4);
        QCOMPARE(dialog.formatBox->count(), int(kFormatCount));
        dialog.formatBox->setCurrentIndex(index);
        QCOMPARE(dialog.formatBox->currentText(), QString::fromUtf8(format.dialogName));
        QCOMPARE(dialog.choice().format, format.id);
        QCOMPARE(dialog.pathEdit->text(),
                 m_dir.filePath(QStringLiteral("relief") + QString::fromUtf8(format.suffix)));
    }

    // A remembered choice outside the table (an older or newer program's)
    // falls back to the first format.
    void aRememberedFormatOutsideTheTableFallsBack_data()
    {
        // The two values lie one step outside either end of the valid range, where a wrong
        // comparison would show.
        QTest::addColumn<int>("stored");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << int(kFormatCount);
    }
    void aRememberedFormatOutsideTheTableFallsBack()
    {
        QFETCH(int, stored);
        QSettings().setValue(QStringLiteral("exportMesh/format"), stored);
        // The fallback is checked twice, in the remembered choice and in the box the dialog fills
        // from it.
        QCOMPARE(ExportMeshDialog::remembered().format, ExportFormat::Obj);
        ExportMeshDialog dialog(m_dir.filePath(QStringLiteral("relief.bmp")), 4, 4);
        QCOMPARE(dialog.formatBox->currentIndex(), 0);
        // Settings outlive the dialog, so the bad value is taken out before other tests read them.
        QSettings().remove(QStringLiteral("exportMesh/format"));
    }

    void dialogShowsAndRemembersItsOptions()
    {
        const QString bitmap = m_dir.filePath(QStringLiteral("relief.bmp"));
        {
            // This dialog is closed and destroyed before the next one is made, so what the second
            // one shows can only come from the stored settings.
            ExportMeshDialog dialog(bitmap, 101, 51);
            QCOMPARE(dialog.pathEdit->text(), m_dir.filePath(QStringLiteral("relief.obj")));
            dialog.formatBox->setCurrentIndex(int(ExportFormat::ThreeMf));
            QCOMPARE(dialog.pathEdit->text(), m_dir.filePath(QStringLiteral("relief.3mf")));
            dialog.adaptiveButton->setChecked(true);
            dialog.boundBox->setValue(2.5);
            dialog.solidBox->setChecked(true);
            dialog.baseBox->setValue(4);
            dialog.sizeBox->setValue(120);
            // 101 by 51 samples are 100 by 50 steps, so a width of 120 mm gives a depth of 120 *
            // 50 / 100 = 60 mm.
            QCOMPARE(dialog.depthLabel->text(), QStringLiteral("60 mm"));
            dialog.heightBox->setValue(8);
            dialog.northUpBox->setChecked(true);
            // Answers only if the dialog offers its current path as the starting point; any other
            // offer gets an empty path and the check below fails.
            dialog.chooseSavePath = [&](const QString &initial) {
                return initial == m_dir.filePath(QStringLiteral("relief.3mf"))
                           ? m_dir.filePath(QStringLiteral("chosen.3mf"))
                           : QString();
            };
            dialog.browseButton->click();
            QCOMPARE(dialog.pathEdit->text(), m_dir.filePath(QStringLiteral("chosen.3mf")));
            // Accepting is what stores the options; the rejected dialog further down must leave
            // them as they are.
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        ExportMeshDialog again(m_dir.filePath(QStringLiteral("other.png")), 10, 10);
        const ExportChoice kept = again.choice();
        QCOMPARE(kept.format, ExportFormat::ThreeMf);
        QVERIFY(kept.adaptive);
        QCOMPARE(kept.bound, 2.5);
        QVERIFY(kept.solid.solid);
        QCOMPARE(kept.solid.base, 4.0);
        QCOMPARE(kept.solid.size, 120.0);
        QCOMPARE(kept.solid.height, 8.0);
        QVERIFY(kept.solid.northUp);
        // The path is the new bitmap's, not the last file's.
        QCOMPARE(kept.path, m_dir.filePath(QStringLiteral("other.3mf")));
        // A rejected dialog keeps what was remembered.
        again.formatBox->setCurrentIndex(int(ExportFormat::Ply));
        again.reject();
        QCOMPARE(ExportMeshDialog::remembered().format, ExportFormat::ThreeMf);
    }

    // A name ending as a format's files do decides the format, whatever
    // the box says; a name no format writes keeps the box's choice.
    void theTypedExtensionPicksTheFormat_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("name");
        // The first bytes of the file, which show the format that was really written and not just
        // the one the status names.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("done");
        QTest::newRow("glb typed, obj chosen")
            << int(ExportFormat::Obj) << "typed.glb" << QByteArray("glTF") << "Save GLB in ";
        // The capitals in this name check that the extension is matched without regard to case.
        QTest::newRow("stl typed, ply chosen") << int(ExportFormat::Ply) << "typed.STL"
                                               << QByteArray("solid") << "Save STL (ASCII) in ";
        QTest::newRow("obj typed, 3mf chosen")
            << int(ExportFormat::ThreeMf) << "typed.obj" << QByteArray("v ") << "Save OBJ in ";
        QTest::newRow("unknown name keeps ply")
            << int(ExportFormat::Ply) << "typed.mesh" << QByteArray("ply") << "Save PLY in ";
    }
    void theTypedExtensionPicksTheFormat()
    {
        QFETCH(int, chosen);
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        QFETCH(QString, done);
        open(writeBitmap(QStringLiteral("small.bmp"), 8, 6, [](int c, int r) { return c * r; }));
        ExportChoice choice;
        choice.format = ExportFormat(chosen);
        choice.path = m_dir.filePath(name);
        // A file left from before would bring up the replace question, and the last check expects
        // none.
        QFile::remove(choice.path);
        exportAs(choice);
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QFile file(choice.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(start.size()), start);
        QCOMPARE(w().statusText(), QStringLiteral("Done...") + done + choice.path);
        QVERIFY(m_asked.isEmpty());
    }

    // A typed path to an existing file is replaced only on Yes; a path the
    // save dialog gave was asked about there.
    void replacingAFileAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        // In the third row the answer is No, so a question asked by mistake would also stop the
        // write and fail the content check.
        QTest::addColumn<bool>("saveDialogAsked");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("asked by the save dialog") << false << true;
    }
    void replacingAFileAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(bool, saveDialogAsked);
        open(writeBitmap(QStringLiteral("small.bmp"), 8, 6, [](int c, int r) { return c + r; }));
        ExportChoice choice;
        choice.format = ExportFormat::Obj;
        choice.path = m_dir.filePath(QStringLiteral("there.obj"));
        choice.replaceAsked = saveDialogAsked;
        {
            // The block closes the file before the export, so its content is on disk and no handle
            // is open on it. Every row starts from the same text, whatever the row before it left
            // there.
            QFile earlier(choice.path);
            QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("earlier");
        }
        const QString status = w().statusText();
        m_answer = answer;
        exportAs(choice);
        QVERIFY(guitest::errors().isEmpty());
        QCOMPARE(m_asked.size(), saveDialogAsked ? 0 : 1);
        if (!saveDialogAsked)
            QVERIFY2(m_asked.first().contains(choice.path), qPrintable(m_asked.first()));
        // The file is expected to change on Yes or when the save dialog has already asked. Content
        // and status must agree: both change or neither does.
        const bool replaced = answer || saveDialogAsked;
        QCOMPARE(bytesOf(choice.path) == "earlier", !replaced);
        QCOMPARE(w().statusText() == status, !replaced);
    }

    // The save dialog's answer counts only for the path it gave.
    void theDialogKnowsWhichPathTheSaveDialogGave()
    {
        ExportMeshDialog dialog(m_dir.filePath(QStringLiteral("map.bmp")), 8, 6, &w());
        const QString browsed = m_dir.filePath(QStringLiteral("browsed.glb"));
        dialog.chooseSavePath = [&](const QString &) { return browsed; };
        // The mark starts off, is set by browsing and must go once the path is edited, or a typed
        // name could replace a file without a question.
        QVERIFY(!dialog.choice().replaceAsked);
        dialog.browseButton->click();
        QCOMPARE(dialog.choice().path, browsed);
        QVERIFY(dialog.choice().replaceAsked);
        dialog.pathEdit->setText(m_dir.filePath(QStringLiteral("typed.glb")));
        QVERIFY(!dialog.choice().replaceAsked);
    }

    // A file estimated at a gigabyte or more says its size first; No
    // writes nothing. (Small files go without a question: see above.)
    void aHugeFileSaysItsSizeFirst()
    {
        // ASCII STL of 1900 x 1900 samples: about 1.1 GB.
        open(writeBitmap(QStringLiteral("huge.bmp"), 1900, 1900,
                         [](int c, int r) { return c ^ r; }));
        // 1899 * 1899 cells make 7212402 facets, so about 150 bytes of text for each is enough to
        // pass a gigabyte.
        ExportChoice choice;
        choice.format = ExportFormat::StlAscii;
        choice.path = m_dir.filePath(QStringLiteral("huge.stl"));
        // Listed after the bitmap is written, so the bitmap does not count as a new file.
        const QStringList before = filesInFolder();
        // No keeps the test from writing the gigabyte.
        m_answer = false;
        exportAs(choice);
        QCOMPARE(m_asked.size(), 1);
        // Fixes the leading figure and the unit but leaves the decimals open, so a small change in
        // the estimate does not fail the test.
        QVERIFY2(m_asked.first().contains(QStringLiteral(" GB")) &&
                     m_asked.first().contains(QStringLiteral("about 1.")),
                 qPrintable(m_asked.first()));
        QCOMPARE(filesInFolder(), before);
    }

    // True scale is offered for a georeferenced map only; its print scale
    // replaces the width, and a relief height the exaggeration.
    void dialogOffersTrueScaleForAGeoreferencedMap()
    {
        const QString bitmap = m_dir.filePath(QStringLiteral("dem.tif"));
        GeoReference geo;
        // Pixels twice as high as wide on the ground, so a depth worked out from sample counts
        // alone would be wrong: it would be 50 mm for a width of 100 mm.
        geo.groundPixelWidth = 30;
        geo.groundPixelHeight = 60;
        {
            ExportMeshDialog dialog(bitmap, 101, 51);
            dialog.setChoice({}); // not what an earlier test remembered
            QVERIFY(!dialog.trueScaleBox->isEnabled());
            dialog.setGround(geo);
            QVERIFY(dialog.trueScaleBox->isEnabled());
            // The print scale depends on the tick in the true scale box, not just on the
            // georeference.
            QVERIFY(!dialog.printScaleBox->isEnabled());
            dialog.trueScaleBox->setChecked(true);
            dialog.sizeBox->setValue(100);
            // 50 rows of 60 m against 100 columns of 30 m: as deep as wide.
            QCOMPARE(dialog.depthLabel->text(), QStringLiteral("100 mm"));
            // The ground is 100 * 30 = 3000 m across and 50 * 60 = 3000 m deep; at 1 to 100000
            // that is 30 mm, whatever the width box still says.
            dialog.printScaleBox->setValue(100000);
            QVERIFY(!dialog.sizeBox->isEnabled());
            QCOMPARE(dialog.depthLabel->text(), QStringLiteral("30 mm"));
            dialog.exaggerationBox->setValue(2);
            const ExportChoice chosen = dialog.choice();
            QVERIFY(chosen.solid.trueScale);
            QCOMPARE(chosen.solid.printScale, 100000.0);
            // A size of 0 tells that the print scale decides the width, so the 100 left in the
            // disabled box must not come through.
            QCOMPARE(chosen.solid.size, 0.0);
            QCOMPARE(chosen.solid.zExaggeration, 2.0);
            // A relief height fixes the vertical size by itself, so the choice reports an
            // exaggeration of 1 although the box still holds 2.
            dialog.heightBox->setValue(5);
            QVERIFY(!dialog.exaggerationBox->isEnabled());
            QCOMPARE(dialog.choice().solid.zExaggeration, 1.0);
            // Back to 0, the relief height gives way and the exaggeration of 2 counts again; that
            // is the value accept then stores.
            dialog.heightBox->setValue(0);
            dialog.accept();
        }
        // Remembered, but a map without a georeference gets no true scale.
        ExportMeshDialog plain(m_dir.filePath(QStringLiteral("relief.png")), 10, 10);
        // The tick is remembered while the box is disabled, so the choice has to look at both:
        // true scale and print scale drop out, and the exaggeration stays.
        QVERIFY(plain.trueScaleBox->isChecked());
        QVERIFY(!plain.trueScaleBox->isEnabled());
        const ExportChoice chosen = plain.choice();
        QVERIFY(!chosen.solid.trueScale);
        QCOMPARE(chosen.solid.printScale, 0.0);
        QCOMPARE(chosen.solid.zExaggeration, 2.0);
    }

    void cancelledExportLeavesTheEarlierFile_data()
    {
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<bool>("fromMenu"); // Export > Export bitmap as OBJ
        // The three rows take different routes to the same file: the dialog with the full grid,
        // the dialog with the adaptive mesh, and the menu's own command.
        QTest::newRow("grid") << false << false;
        QTest::newRow("adaptive") << true << false;
        QTest::newRow("menu") << false << true;
    }

    void cancelledExportLeavesTheEarlierFile()
    {
        QFETCH(bool, adaptive);
        QFETCH(bool, fromMenu);
        // Big enough for the menu's commands to offer Cancel.
        open(writeBitmap(QStringLiteral("big.bmp"), 1024, 1024,
                         [](int c, int r) { return (c * r) % 256; }));
        ExportChoice choice;
        choice.format = ExportFormat::Obj;
        choice.adaptive = adaptive;
        // With the bound at 0 the adaptive row keeps a large mesh, which gives it work to report
        // on before it is done.
        choice.bound = 0;
        // The name has to match what the menu command makes of big.bmp, because that command does
        // not see this choice.
        choice.path = m_dir.filePath(QStringLiteral("big.obj"));
        {
            QFile earlier(choice.path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // Taken once the bitmap and the earlier file are both there, so any difference afterwards
        // comes from the export.
        const QStringList before = filesInFolder();
        cancelOnFirstReport();
        if (fromMenu)
            guitest::throughEventLoop([&] { w().ExportObjItem->trigger(); });
        else
            exportAs(choice);
        QCOMPARE(w().statusText(), QStringLiteral("Export cancelled"));
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        // The content shows that the old file was not truncated or replaced, and the listing that
        // no partial file stayed beside it.
        QCOMPARE(bytesOf(choice.path), std::string("earlier"));
        QCOMPARE(filesInFolder(), before);
        QVERIFY(!progress().isVisible());
        QVERIFY(!progress().CancelButton->isVisible());
    }

    void cancelledConversionKeepsThePreviousMesh()
    {
        open(writeBitmap(QStringLiteral("small.bmp"), 20, 10, [](int, int) { return 200; }));
        w().Button1->click();
        // A reference, not a copy, so the counts read below are those of the scene at that moment.
        const Scene &scene = w().GLSceneViewer1->scene();
        const std::size_t vertices = scene.mesh.vertexCount();
        QVERIFY(vertices > 0);

        // Opening a bitmap must leave the shown mesh alone. A finished conversion would give 299 *
        // 399 + 1 = 119302 vertices against 9 * 39 + 1 = 352 now, so the two cannot be confused.
        open(writeBitmap(QStringLiteral("large.bmp"), 200, 300, [](int, int) { return 90; }));
        cancelOnFirstReport();
        w().Button1->click();
        QCOMPARE(w().statusText(), QStringLiteral("Conversion cancelled"));
        QCOMPARE(scene.mesh.vertexCount(), vertices);
        QVERIFY(guitest::errors().isEmpty());
        QVERIFY(!progress().isVisible());

        // The next conversion runs to its end, the event loop turning meanwhile.
        disconnect(progress().Gauge1, nullptr, this, nullptr);
        bool servedDuringTheWork = false;
        // A zero timer fires only when events are processed. The click returns after the
        // conversion, so a flag set by then shows that events ran while the progress window was
        // up.
        QTimer::singleShot(0, this, [&] { servedDuringTheWork = progress().isVisible(); });
        w().Button1->click();
        QVERIFY(servedDuringTheWork);
        QCOMPARE(w().statusText(), QStringLiteral("Done...3D Mesh Created"));
        QVERIFY(scene.mesh.vertexCount() > vertices);
    }

    void cancelledAdaptiveConversionKeepsThePreviousMesh()
    {
        open(writeBitmap(QStringLiteral("small.bmp"), 20, 10, [](int, int) { return 200; }));
        w().Button1->click();
        const Scene &scene = w().GLSceneViewer1->scene();
        const std::size_t vertices = scene.mesh.vertexCount();
        QVERIFY(vertices > 0);

        // Noise keeps the mesher on many tiles, so it reports before its end.
        open(writeBitmap(QStringLiteral("rough.bmp"), 300, 300,
                         [](int x, int y) { return (x * 37 + y * 91 + x * y) % 256; }));
        // A bound of half a grey level leaves little to merge on such rough ground.
        w().chooseAdaptiveBound = [] { return AdaptiveBound{0.5, false}; };
        cancelOnFirstReport();
        w().AdaptiveMesh1->trigger();
        QCOMPARE(w().statusText(), QStringLiteral("Conversion cancelled"));
        QCOMPARE(scene.mesh.vertexCount(), vertices);
        // The mesh on show is still the grid's, so a cancelled adaptive conversion must not offer
        // an error map for a mesh that was not finished.
        QVERIFY(!w().ErrorMap1->isEnabled());
        QVERIFY(guitest::errors().isEmpty());
        QVERIFY(!progress().isVisible());
    }
};

VARDELO_GUI_TEST_MAIN(ExportMeshTest)
#include "exportMeshTest.moc"
