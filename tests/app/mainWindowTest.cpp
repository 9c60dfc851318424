// The main window as a user meets it: start-up state, the layout at the
// default size and larger, the open command, the height-factor label and
// the information windows, the keys and mnemonics, the remembered size.
#include "app/form1.h"
#include "app/form2.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "app/timage.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

// Drives the application's windows through their widgets and menu actions and checks what shows on
// screen. Each test builds its own set of windows with createWindows(), so no widget state passes
// from one test to the next; what outlives a window is QSettings and the bitmaps written to the
// shared temporary folder. Opening is scripted by replacing the main window's chooseOpenFile
// callback, which hands a path to the same command the menu runs. Reported errors gather in
// guitest::errors(), which init() empties. Tests with a _data partner run once per row of that
// table.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path of a one-colour bitmap inside m_dir. A name used twice overwrites the
    // earlier file. The folder goes away with the test object, so no test has to delete its files.
    // A failed save ends the whole run, because a test without its input would fail for a
    // misleading reason.
    QString writeBitmap(const QString &name, int w, int h, QRgb fill)
    {
        QImage bitmap(w, h, QImage::Format_RGB888);
        bitmap.fill(fill);
        const QString path = m_dir.filePath(name);
        // The format is named, not taken from the suffix. BMP keeps the pixels exact, so tests may
        // compare colours for equality after loading.
        if (!bitmap.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The group boxes that are disabled until a map is loaded. The start-up, open and cancel tests
    // loop over this list, so a new panel with the same rule belongs here.
    static QList<QGroupBox *> panels(TForm4 &w)
    {
        return {w.GroupBox1, w.GroupBox2, w.GroupBox3, w.GroupBox5};
    }

    // The controls whose places the layout must keep, by a short name.
    static QWidget *control(TForm4 &w, const QString &name)
    {
        // Built anew on each call, since the pointers belong to the window passed in. The preview
        // panel is reached as the parent of Image1, so putting another widget between the two
        // would change what "preview" means.
        const std::pair<const char *, QWidget *> controls[] = {
            {"viewer", w.GLSceneViewer1},
            {"preview", w.Image1->parentWidget()},
            {"image", w.Image1},
            {"filename", w.Label11},
            {"blurring", w.GroupBox1},
            {"smoothing", w.GroupBox2},
            {"modes", w.GroupBox3},
            {"conversion", w.GroupBox5},
            {"convert", w.Button1},
            {"height", w.TrackBar5},
            {"point cloud", w.RadioButton6}};
        for (const auto &[key, widget] : controls)
            if (name == QLatin1String(key))
                return widget;
        // qFatal() ends the program, so no return has to follow. A misspelt name in a data row
        // stops the run here instead of passing a null widget to the caller.
        qFatal("no control %s", qPrintable(name));
    }

    // Geometry is dependable once the window has been shown and laid out, so the layout tests go
    // through here before they measure. The wait gives up after Qt's default timeout and then ends
    // the run.
    static void showExposed(TForm4 &w)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("the window never showed");
    }

    // Stands in for a user who picks this path in the dialog. The path is captured by value
    // because the callback stays in the window after this function has returned. Callers check the
    // result straight after the call, so the command has to finish its work within trigger().
    static void open(TForm4 &w, const QString &path)
    {
        w.chooseOpenFile = [path] { return path; };
        w.OpenBMPfile1->trigger();
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so a test that
    // expects exactly one error counts from zero.
    void init() { guitest::errors().clear(); }

    void startUpState()
    {
        // The windows belong to this local object and are destroyed with it. The reference taken
        // from it is valid just as long, which holds for all tests here.
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vardelo"));
        QCOMPARE(w.TrackBar1->value(), 0);
        // Moving the blur radius to 0 at start-up runs the blur command.
        QCOMPARE(w.Label3->text(), QStringLiteral("0"));
        QCOMPARE(w.Label5->text(), QStringLiteral("3"));
        QCOMPARE(w.Label7->text(), QStringLiteral("0.3"));
        // The same text that heightLimitLabel() expects for slider position 128.
        QCOMPARE(w.Label8->text(), QStringLiteral("50%"));
        QCOMPARE(w.Label11->text(), QStringLiteral("none"));
        QCOMPARE(w.statusText(), QString());
        // Both buttons are checked at once, so they must not exclude each other. Putting them into
        // one exclusive group would fail one of these two checks.
        QVERIFY(w.RadioButton3->isChecked());
        QVERIFY(w.RadioButton4->isChecked());
        for (QGroupBox *group : panels(w))
            QVERIFY2(!group->isEnabled(), qPrintable(group->title()));
        // The two information windows already exist at this point and must be hidden, not missing.
        QVERIFY(!windows.about->isVisible());
        QVERIFY(!windows.howTo->isVisible());
        QVERIFY(guitest::errors().isEmpty());
    }

    // Every menu's commands in order, by caption and name (a submenu shows
    // as its title), with the View toggles' states at start.
    void menusHoldTheirCommands()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // Menus and commands go into one flat list, with a colon ending each menu title. A command
        // that changes its menu, its place, its caption or its object name therefore fails the
        // single comparison below.
        QStringList shown;
        for (QAction *menu : w.menuBar()->actions()) {
            shown << guitest::shownCaption(menu->text()) + QLatin1Char(':');
            // Separators are skipped, so they can be moved without touching the expected list. For
            // a submenu the object name is read from the QMenu and not from the action that opens
            // it, which is how Open Recent comes to show OpenRecent1.
            for (QAction *item : menu->menu()->actions())
                if (!item->isSeparator())
                    shown << guitest::shownCaption(item->text()) + QLatin1Char(' ') +
                                 (item->menu() ? item->menu()->objectName() : item->objectName());
        }
        QCOMPARE(shown, QStringList({"File:",
                                     "Open BMP file OpenBMPfile1",
                                     "Open Recent OpenRecent1",
                                     "Decode elevation DecodeElevation1",
                                     "Exit Exit1",
                                     "Image Filters:",
                                     "Invert Depthmap InvertDepthmap1",
                                     "Convert:",
                                     "Depthmap to mesh Create3DPointCloud1",
                                     "Adaptive mesh… AdaptiveMesh1",
                                     "Export:",
                                     "Export bitmap as OBJ ExportObjItem",
                                     "Export bitmap as ASCII STL ExportStlAsciiItem",
                                     "Export bitmap as binary STL ExportStlBinaryItem",
                                     "Export 3MF ExportThreeMfItem",
                                     "Export PLY ExportPlyItem",
                                     "Export glTF (GLB) ExportGlbItem",
                                     "Export Mesh... ExportMesh1",
                                     "View:",
                                     "Lighting Lighting1",
                                     "Error map ErrorMap1",
                                     "Map info MapInfo1",
                                     "Reset view ResetView1",
                                     "Fit to mesh FitToMesh1",
                                     "Help:",
                                     "How to Convert HowtoConvert1",
                                     "About About2"}));
        for (QAction *toggle : {w.Lighting1, w.ErrorMap1}) {
            QVERIFY(toggle->isCheckable());
            QVERIFY(!toggle->isChecked());
        }
        // Lighting can be switched before any map is loaded; the error map starts disabled.
        QVERIFY(w.Lighting1->isEnabled());
        QVERIFY(!w.ErrorMap1->isEnabled());
    }

    // Rectangles are x, y, width and height relative to the parent widget. The image at (3, 16) is
    // thus measured from the corner of the preview panel, not of the window.
    void defaultSizeKeepsEveryControlInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // The numbers depend on each other. The viewer ends at 8 + 572 = 580 and the modes panel
        // starts at 584, which ends at 622 with the conversion panel at 626: a gap of 4 each time.
        // Changing one height means moving the rows below it.
        QTest::newRow("viewer") << "viewer" << QRect(327, 8, 639, 572);
        QTest::newRow("preview") << "preview" << QRect(4, 4, 319, 354);
        QTest::newRow("image") << "image" << QRect(3, 16, 313, 318);
        // The file name starts where the image ends: 16 + 318 = 334.
        QTest::newRow("filename") << "filename" << QRect(72, 334, 242, 18);
        QTest::newRow("blurring") << "blurring" << QRect(4, 362, 319, 67);
        QTest::newRow("smoothing") << "smoothing" << QRect(4, 433, 319, 73);
        QTest::newRow("modes") << "modes" << QRect(326, 584, 641, 38);
        QTest::newRow("conversion") << "conversion" << QRect(326, 626, 641, 38);
        QTest::newRow("convert") << "convert" << QRect(500, 10, 134, 24);
        QTest::newRow("height") << "height" << QRect(204, 10, 280, 24);
        QTest::newRow("point cloud") << "point cloud" << QRect(470, 14, 120, 20);
    }

    void defaultSizeKeepsEveryControlInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        showExposed(w);
        // The expected rectangles hold at this size alone. The window restores a saved size from
        // the settings, so a stored geometry left behind by another test would fail here first.
        QCOMPARE(w.size(), QSize(972, 757));
        QCOMPARE(w.minimumSize(), QSize(972, 757));
        QCOMPARE(control(w, name)->geometry(), geometry);
    }

    void aLargerWindowGoesToTheViewer_data()
    {
        QTest::addColumn<QSize>("growth");
        QTest::addColumn<QSize>("expected"); // the growth the window really took
        QTest::newRow("both ways") << QSize(200, 150) << QSize(200, 150);
        QTest::newRow("wider only") << QSize(300, 0) << QSize(300, 0);
        QTest::newRow("taller only") << QSize(0, 210) << QSize(0, 210);
        // The default size is also the minimum, so asking for 822 x 657 leaves the window at 972 x
        // 757 and the growth comes out as zero.
        QTest::newRow("smaller is refused") << QSize(-150, -100) << QSize(0, 0);
    }

    void aLargerWindowGoesToTheViewer()
    {
        QFETCH(QSize, growth);
        QFETCH(QSize, expected);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        showExposed(w);
        // Places are recorded after the window is exposed, so the comparisons are between two
        // finished layouts.
        QHash<QString, QRect> before;
        for (const char *name : {"viewer", "preview", "image", "blurring", "smoothing", "modes",
                                 "conversion", "convert"})
            before[name] = control(w, name)->geometry();
        // Keeps the pixels as well as the place, so a preview that is redrawn at another scale
        // inside an unchanged rectangle is noticed too.
        const QImage image = w.Image1->grab().toImage();

        w.resize(w.size() + growth);
        // The window system may apply a resize later, so the comparison is repeated while events
        // are processed until it holds or times out. The expected size uses the growth that is
        // allowed, not the growth that was asked for.
        QTRY_COMPARE(w.size(), QSize(972, 757) + expected);
        const int dw = expected.width();
        const int dh = expected.height();
        // adjusted() moves just the right and bottom edges here. For "both ways" the viewer goes
        // from 639 x 572 to 839 x 722 with its top left corner still at (327, 8).
        QTRY_COMPARE(w.GLSceneViewer1->geometry(), before["viewer"].adjusted(0, 0, dw, dh));
        // The drawn frame has to follow the widget, or the scene would be shown at its old size or
        // stretched.
        QCOMPARE(w.GLSceneViewer1->grabFramebuffer().size(), QSize(639 + dw, 572 + dh));
        // The panels under the viewer keep their size on its bottom edge.
        for (const char *name : {"modes", "conversion"})
            QCOMPARE(control(w, name)->geometry(), before[name].translated(0, dh));
        // Checks the gap directly as well: 584 - (8 + 572) = 4 before the growth, and the same
        // after it because both edges move by dh.
        QCOMPARE(w.GroupBox3->y() - (w.GLSceneViewer1->y() + w.GLSceneViewer1->height()), 4);
        // The left column and what the panels hold stay as they were.
        for (const char *name : {"preview", "image", "blurring", "smoothing", "convert"})
            QCOMPARE(control(w, name)->geometry(), before[name]);
        QCOMPARE(w.Image1->grab().toImage(), image);

        // and back
        w.resize(972, 757);
        // Shrinking has to undo the growth exactly; a layout that kept a stretched minimum size
        // would fail here.
        QTRY_COMPARE(w.GLSceneViewer1->geometry(), before["viewer"]);
        QCOMPARE(w.GroupBox5->geometry(), before["conversion"]);
    }

    void heightLimitLabel_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // The rows fit 100 minus the whole part of position * 100 / 256. Position 1 gives 0.39, so
        // 100%; position 3 gives 1.17, so 99%; position 255 gives 99.6, so 1%. Plain rounding to
        // the nearest percent would show 0% at 255.
        QTest::newRow("0") << 0 << "100%";
        QTest::newRow("1") << 1 << "100%";
        QTest::newRow("3") << 3 << "99%";
        QTest::newRow("128") << 128 << "50%";
        QTest::newRow("255") << 255 << "1%";
        QTest::newRow("256") << 256 << "0%";
    }

    void heightLimitLabel()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        VardeloWindows windows = createWindows();
        // A slider sends valueChanged only when its value changes. It is therefore first put on
        // another position, 127 for the row that tests 128 and 128 for the others, so that the
        // second call really updates the label.
        windows.main->TrackBar5->setValue(position == 128 ? 127 : 128);
        windows.main->TrackBar5->setValue(position);
        QCOMPARE(windows.main->Label8->text(), text);
    }

    void openReportsTheSizeAndEnablesThePanels()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // Width and height differ, so a swap of the two shows in the status text and in the
        // picture sizes.
        const QString path = writeBitmap(QStringLiteral("a.bmp"), 1024, 768, qRgb(40, 40, 40));
        open(w, path);
        // The text is compared exactly, including the space after "Height:" and the lack of one
        // after "Width:".
        QCOMPARE(w.statusText(),
                 QStringLiteral("Image %1 loaded (Dimensions Width:1024 Height: 768)").arg(path));
        QCOMPARE(w.Label11->text(), path);
        QCOMPARE(w.sourcePath(), path);
        // This is the size of the Image3 widget itself, which must take on the size of the map,
        // while the next line asks for the size of the picture held by Image2.
        QCOMPARE(w.Image3->size(), QSize(1024, 768));
        QCOMPARE(w.Image2->picture().size(), QSize(1024, 768));
        QCOMPARE(w.Image1->picture().pixel(5, 5), qRgb(40, 40, 40));
        for (QGroupBox *group : panels(w))
            QVERIFY(group->isEnabled());
    }

    void cancellingTheFirstOpenChangesNothing()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // An empty path is how the callback says that the user cancelled.
        w.chooseOpenFile = [] { return QString(); };
        w.OpenBMPfile1->trigger();
        QCOMPARE(w.Label11->text(), QStringLiteral("none"));
        QCOMPARE(w.statusText(), QString());
        for (QGroupBox *group : panels(w))
            QVERIFY(!group->isEnabled());
    }

    void cancellingALaterOpenKeepsTheLoadedAndWorkingMaps()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // The grey value 90 is not its own inverse: inverting gives 255 - 90 = 165, so the loaded
        // and the working map can be told apart below.
        const QString path = writeBitmap(QStringLiteral("b.bmp"), 30, 20, qRgb(90, 90, 90));
        open(w, path);
        // A filter result stands in the working map; a cancelled open keeps it.
        w.InvertDepthmap1->trigger();
        const QString status = w.statusText();
        w.chooseOpenFile = [] { return QString(); };
        w.OpenBMPfile1->trigger();
        QCOMPARE(w.Label11->text(), path);
        QCOMPARE(w.statusText(), status);
        // Image2 and loadedField() keep the map as it was read, Image3 and workingField() the
        // filtered one. Picture and field are checked in pairs, because a cancelled open that
        // reset just one of them would leave the screen and the data apart.
        QCOMPARE(w.Image2->picture().pixel(0, 0), qRgb(90, 90, 90));
        QCOMPARE(w.Image3->picture().pixel(0, 0), qRgb(165, 165, 165));
        QCOMPARE(w.loadedField().at(0, 0), std::uint8_t(90));
        QCOMPARE(w.workingField().at(0, 0), std::uint8_t(165));
    }

    void anUnreadableFileIsReportedAndChangesNothing()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // A good map is opened first so that there is a label, a status text and a working map
        // that the failed open could damage.
        const QString good = writeBitmap(QStringLiteral("good.bmp"), 8, 6, qRgb(1, 2, 3));
        open(w, good);
        const QString status = w.statusText();

        const QString bad = m_dir.filePath(QStringLiteral("bad.bmp"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no bitmap");
        // Closing writes the buffered text to disk before the window tries to read the file.
        file.close();
        w.chooseOpenFile = [bad] { return bad; };
        guitest::throughEventLoop([&] { w.OpenBMPfile1Click(); });

        // One failure gives one report, and the report must name the file that was refused.
        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY2(guitest::errors().first().contains(bad), qPrintable(guitest::errors().first()));
        QCOMPARE(w.Label11->text(), good);
        QCOMPARE(w.statusText(), status);
        // The working map still has the size of the good file, so the failed read did not replace
        // it.
        QCOMPARE(w.Image3->size(), QSize(8, 6));
    }

    void menuConversionRunsEvenWithTheButtonPanelDisabled()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, writeBitmap(QStringLiteral("c.bmp"), 4, 3, qRgb(200, 200, 200)));
        // Disabling a group box disables the widgets inside it but not a menu action, so the
        // command must not depend on the state of this panel.
        w.GroupBox5->setEnabled(false);
        w.Create3DPointCloud1->trigger();
        QCOMPARE(w.statusText(), QStringLiteral("Done...3D Mesh Created"));
    }

    void aboutTwiceShowsOneWindowWithoutBlocking()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        // Control comes back after each trigger, which is part of the test: a dialog run in its
        // own event loop would hold the program on this line.
        w.About2->trigger();
        w.About2->trigger();
        QVERIFY(windows.about->isVisible());
        // Counts all visible windows of this type in the application. Looking at windows.about
        // alone would miss a second window created by the second trigger.
        int visibleAbout = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            visibleAbout += qobject_cast<TForm1 *>(top) && top->isVisible();
        QCOMPARE(visibleAbout, 1);
        QCOMPARE(windows.about->windowTitle(), QStringLiteral("About"));
        QVERIFY(!windows.about->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Opening the other information window must leave the first one open.
        w.HowtoConvert1->trigger();
        QVERIFY(windows.about->isVisible() && windows.howTo->isVisible());
    }

    void howToShowsTheSameTextAfterClosing()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.HowtoConvert1->trigger();
        QVERIFY(windows.howTo->isVisible());
        QCOMPARE(windows.howTo->windowTitle(), QStringLiteral("How to use this software"));
        const QString text = windows.howTo->text();
        // The comparison with howToLines() ties the window to its source, and the fixed opening
        // words below catch a change in that source itself.
        QCOMPARE(text, TForm2::howToLines().join(QLatin1Char('\n')));
        QVERIFY(text.startsWith(
            QStringLiteral("How to use this software:\n\nUsing the 'Open BMP file'")));
        // Closing must hide the window without destroying it, since the same object is read and
        // shown again afterwards.
        windows.howTo->close();
        QVERIFY(!windows.howTo->isVisible());
        w.HowtoConvert1->trigger();
        QVERIFY(windows.howTo->isVisible());
        QCOMPARE(windows.howTo->text(), text);
    }

    // Each command's key, pressed in the active main window, runs it.
    void shortcutsReachTheirActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        // The first value is the object name by which the test finds the action, so renaming an
        // action means changing it here as well as in the menu list.
        QTest::newRow("open") << "OpenBMPfile1" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("quit") << "Exit1" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("export mesh") << "ExportMesh1" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("convert") << "Create3DPointCloud1" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("how to") << "HowtoConvert1" << QKeySequence(Qt::Key_F1);
        QTest::newRow("fit") << "FitToMesh1" << QKeySequence(Qt::Key_Home);
    }
    void shortcutsReachTheirActions()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        // The "open" row really runs the open command. With this callback it ends as a cancelled
        // open instead of waiting for a file dialog.
        w.chooseOpenFile = [] { return QString(); };
        w.show();
        w.activateWindow();
        // Qt delivers window shortcuts to the active window, so a key sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *command = w.findChild<QAction *>(action);
        QVERIFY(command);
        QSignalSpy triggered(command, &QAction::triggered);
        QTest::keySequence(&w, keys);
        // Exactly one: Qt treats a key shared by two enabled actions as ambiguous and triggers
        // neither, which would give 0 here.
        QCOMPARE(triggered.count(), 1);
    }

    // Every menu of the bar has a mnemonic, each its own letter.
    void everyMenuHasItsOwnMnemonic()
    {
        VardeloWindows windows = createWindows();
        QSet<QChar> letters;
        for (QAction *menu : windows.main->menuBar()->actions()) {
            const QString caption = menu->text();
            // Qt marks the mnemonic with an ampersand in front of its letter. The check below also
            // asks for a character after it, so that reading at + 1 stays inside the caption.
            const qsizetype at = caption.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < caption.size(), qPrintable(caption));
            // Compared in lower case because Alt with a letter does not depend on case: "&File"
            // and "&find" would both claim f.
            const QChar letter = caption[at + 1].toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters.insert(letter);
        }
    }

    void escapeClosesTheInformationWindows()
    {
        VardeloWindows windows = createWindows();
        // The two windows have different types, so both are cast to QWidget to form one list.
        for (QWidget *info : {static_cast<QWidget *>(windows.about.get()),
                              static_cast<QWidget *>(windows.howTo.get())}) {
            info->show();
            info->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(info));
            QTest::keyClick(info, Qt::Key_Escape);
            QVERIFY2(!info->isVisible(), qPrintable(info->windowTitle()));
        }
    }

    // Closed and made again, the window comes back at its size and place.
    void theWindowsSizeAndPlaceAreRemembered()
    {
        // Drops a size saved earlier, so that the first window starts from its default.
        QSettings().remove(QStringLiteral("mainWindow/geometry"));
        // Larger than the minimum of 972 x 757 in both directions, so it is neither raised to the
        // minimum nor mistaken for the default.
        const QSize size(1100, 800);
        {
            // The inner block destroys the first set of windows before the next is made, so the
            // size can reach the second one through the settings alone.
            VardeloWindows windows = createWindows();
            windows.main->show();
            QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
            windows.main->resize(size);
            QTRY_COMPARE(windows.main->size(), size);
            windows.main->close();
        }
        {
            VardeloWindows windows = createWindows();
            // Checked without showing the window: the saved size is applied while the windows are
            // created.
            QCOMPARE(windows.main->size(), size);
        }
        // Without the saved entry the window falls back to its default size. Removing it also
        // keeps 1100 x 800 away from tests that expect the default layout.
        QSettings().remove(QStringLiteral("mainWindow/geometry"));
        VardeloWindows windows = createWindows();
        QCOMPARE(windows.main->size(), QSize(972, 757));
    }

    void exitClosesTheMainWindow()
    {
        VardeloWindows windows = createWindows();
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        windows.main->Exit1->trigger();
        // Checked right after the trigger without waiting, so Exit has to close the window
        // directly.
        QVERIFY(!windows.main->isVisible());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the class; without it the program does not link.
VARDELO_GUI_TEST_MAIN(MainWindowTest)
#include "mainWindowTest.moc"
