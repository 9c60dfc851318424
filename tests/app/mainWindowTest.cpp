// The main window as a user meets it: start-up state, the open command,
// the height-factor label and the information windows.
#include "form1.h"
#include "form2.h"
#include "form4.h"
#include "guiTest.h"
#include "startup.h"
#include "timage.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeBitmap(const QString &name, int w, int h, QRgb fill)
    {
        QImage bitmap(w, h, QImage::Format_RGB888);
        bitmap.fill(fill);
        const QString path = m_dir.filePath(name);
        if (!bitmap.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QList<QGroupBox *> panels(TForm4 &w)
    {
        return {w.GroupBox1, w.GroupBox2, w.GroupBox3, w.GroupBox5};
    }

    static void open(TForm4 &w, const QString &path)
    {
        w.chooseOpenFile = [path] { return path; };
        w.OpenBMPfile1->trigger();
    }

private slots:
    void init() { guitest::errors().clear(); }

    void startUpState()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vardelo"));
        QCOMPARE(w.TrackBar1->value(), 0);
        // Moving the blur radius to 0 at start-up runs the blur command.
        QCOMPARE(w.Label3->text(), QStringLiteral("0"));
        QCOMPARE(w.Label5->text(), QStringLiteral("3"));
        QCOMPARE(w.Label7->text(), QStringLiteral("0.3"));
        QCOMPARE(w.Label8->text(), QStringLiteral("50%"));
        QCOMPARE(w.Label11->text(), QStringLiteral("none"));
        QCOMPARE(w.statusText(), QString());
        QVERIFY(w.RadioButton3->isChecked());
        QVERIFY(w.RadioButton4->isChecked());
        for (QGroupBox *group : panels(w))
            QVERIFY2(!group->isEnabled(), qPrintable(group->title()));
        QVERIFY(!windows.about->isVisible());
        QVERIFY(!windows.howTo->isVisible());
        QVERIFY(guitest::errors().isEmpty());
    }

    void heightLimitLabel_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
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
        windows.main->TrackBar5->setValue(position == 128 ? 127 : 128);
        windows.main->TrackBar5->setValue(position);
        QCOMPARE(windows.main->Label8->text(), text);
    }

    void openReportsTheSizeAndEnablesThePanels()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        const QString path = writeBitmap(QStringLiteral("a.bmp"), 1024, 768, qRgb(40, 40, 40));
        open(w, path);
        QCOMPARE(w.statusText(),
                 QStringLiteral("Image %1 loaded (Dimensions Width:1024 Height: 768)").arg(path));
        QCOMPARE(w.Label11->text(), path);
        QCOMPARE(w.sourcePath(), path);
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
        const QString path = writeBitmap(QStringLiteral("b.bmp"), 30, 20, qRgb(90, 90, 90));
        open(w, path);
        // A filter result stands in the working map; a cancelled open keeps it.
        QImage filtered(30, 20, QImage::Format_RGB32);
        filtered.fill(qRgb(7, 7, 7));
        w.Image3->setPicture(filtered);
        const QString status = w.statusText();
        w.chooseOpenFile = [] { return QString(); };
        w.OpenBMPfile1->trigger();
        QCOMPARE(w.Label11->text(), path);
        QCOMPARE(w.statusText(), status);
        QCOMPARE(w.Image2->picture().pixel(0, 0), qRgb(90, 90, 90));
        QCOMPARE(w.Image3->picture().pixel(0, 0), qRgb(7, 7, 7));
    }

    void anUnreadableFileIsReportedAndChangesNothing()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        const QString good = writeBitmap(QStringLiteral("good.bmp"), 8, 6, qRgb(1, 2, 3));
        open(w, good);
        const QString status = w.statusText();

        const QString bad = m_dir.filePath(QStringLiteral("bad.bmp"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no bitmap");
        file.close();
        w.chooseOpenFile = [bad] { return bad; };
        guitest::throughEventLoop([&] { w.OpenBMPfile1Click(); });

        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY2(guitest::errors().first().contains(bad), qPrintable(guitest::errors().first()));
        QCOMPARE(w.Label11->text(), good);
        QCOMPARE(w.statusText(), status);
        QCOMPARE(w.Image3->size(), QSize(8, 6));
    }

    void menuConversionRunsEvenWithTheButtonPanelDisabled()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, writeBitmap(QStringLiteral("c.bmp"), 4, 3, qRgb(200, 200, 200)));
        w.GroupBox5->setEnabled(false);
        w.Create3DPointCloud1->trigger();
        QCOMPARE(w.statusText(), QStringLiteral("Done...3D Mesh Created"));
    }

    void aboutTwiceShowsOneWindowWithoutBlocking()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        w.show();
        w.About2->trigger();
        w.About2->trigger();
        QVERIFY(windows.about->isVisible());
        int visibleAbout = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            visibleAbout += qobject_cast<TForm1 *>(top) && top->isVisible();
        QCOMPARE(visibleAbout, 1);
        QCOMPARE(windows.about->windowTitle(), QStringLiteral("About"));
        QVERIFY(!windows.about->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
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
        QCOMPARE(text, TForm2::howToLines().join(QLatin1Char('\n')));
        QVERIFY(text.startsWith(
            QStringLiteral("How to use this software:\n\nUsing the 'Open BMP file'")));
        windows.howTo->close();
        QVERIFY(!windows.howTo->isVisible());
        w.HowtoConvert1->trigger();
        QVERIFY(windows.howTo->isVisible());
        QCOMPARE(windows.howTo->text(), text);
    }

    void exitClosesTheMainWindow()
    {
        VardeloWindows windows = createWindows();
        windows.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.main.get()));
        windows.main->Exit1->trigger();
        QVERIFY(!windows.main->isVisible());
    }
};

VARDELO_GUI_TEST_MAIN(MainWindowTest)
#include "mainWindowTest.moc"
