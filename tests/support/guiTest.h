// Shared pieces of the GUI tests: an application whose error display is
// recorded instead of shown, the windows shown as a user first sees them,
// and a way to run a handler through the event loop, where the
// application's error display catches what it throws.
#pragma once

#include "app/form3.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "app/vardeloApplication.h"
#include "tests/support/sanitizerBuild.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QtTest>

#include <functional>
#include <optional>

namespace guitest {

// Messages the error display received since the last clear().
inline QStringList &errors()
{
    static QStringList list;
    return list;
}

// Runs the action as an event would, so an exception it throws reaches
// VardeloApplication::notify like one from a real click.
inline void throughEventLoop(const std::function<void()> &action)
{
    bool done = false;
    QTimer::singleShot(0, qApp, [&] {
        done = true;
        action();
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

// The program's windows with the main one shown and on screen, and the
// error display's record cleared. A window that never shows stops the test
// program: nothing after it could be trusted.
inline VardeloWindows shownWindows(const KestrovApi &kestrov = linkedKestrov())
{
    errors().clear();
    VardeloWindows windows = createWindows(kestrov);
    windows.main->show();
    if (!QTest::qWaitForWindowExposed(windows.main.get()))
        qFatal("the main window never showed");
    return windows;
}

// What a test class over the windows holds: a scratch folder for its files
// and the windows of the test function running, which its init() shows
// (m_windows.emplace(shownWindows())) and its cleanup() closes.
class WindowFixture {
protected:
    QTemporaryDir m_dir;
    std::optional<VardeloWindows> m_windows;

    TForm4 &w() { return *m_windows->main; }
    TForm3 &progress() { return *m_windows->progress; }
    const Scene &scene() { return w().GLSceneViewer1->scene(); }
};

// Under AddressSanitizer freed memory stays resident and address-space
// limits cannot be set; tests that measure either skip their check there.
inline bool underSanitizer() { return sanitizerBuild(); }

// Points the program's settings (the recent files among them) at a fresh
// folder that lives as long as the test, never at the user's own.
inline void useScratchSettings()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no folder for the test's settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Vardelo tests"));
}

// Saves a grey bitmap whose pixel (column, row) is grey(column, row) as
// path; a test that cannot write its input stops there.
inline QString writeGreyBitmap(const QString &path, int width, int height,
                               const std::function<int(int, int)> &grey)
{
    QImage bitmap(width, height, QImage::Format_RGB888);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const int g = grey(c, r);
            bitmap.setPixel(c, r, qRgb(g, g, g));
        }
    if (!bitmap.save(path, "BMP"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A menu caption as users read it: the mnemonics' & gone, && as &.
inline QString shownCaption(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace guitest

// main() for a Qt Test class that drives Vardelo's windows.
#define VARDELO_GUI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        VardeloApplication app(argc, argv);                                                        \
        guitest::useScratchSettings();                                                             \
        VardeloApplication::errorReporter() = [](const QString &m) { guitest::errors() << m; };    \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
