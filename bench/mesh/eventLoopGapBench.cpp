// Through the main window, a 4096 x 4096 map: the longest time the event
// loop went without a turn while a command ran and its result reached the
// screen (a timer at 0 ms stamps every turn), for Convert Depthmap, the
// Lighting toggle, the error map and the binary STL export; and the time
// from Convert to the first frame showing the new mesh. Each figure comes
// with the same window's paint of the full mesh measured in the same run,
// the baseline the ratios are against: the one draw that no slicing splits.
// Built unchanged against an older tree, it gives the before figures.
// Needs an X display: run it under xvfb-run.
#include "app/adaptiveBound.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "app/vardeloApplication.h"
#include "bench/mesh/terrainBitmap.h"
#include "bench/support/benchScratch.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

TForm4 *window = nullptr;

struct Run {
    double longestGapMs = 0;
    double firstNewFrameMs = -1; // from the command to the first frame of a new mesh
};

// Runs command, then the event loop for settleMs more, so a draw the
// command left for the next turn counts too.
Run measure(const std::function<void()> &command, int settleMs = 1500)
{
    TGLSceneViewer *viewer = window->GLSceneViewer1;
    const void *before = viewer->scene().mesh.data.get();
    Run run;
    QElapsedTimer clock, sinceTurn;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    const QMetaObject::Connection frames =
        QObject::connect(viewer, &QOpenGLWidget::frameSwapped, [&] {
            const void *now = viewer->scene().mesh.data.get();
            if (run.firstNewFrameMs < 0 && now && now != before)
                run.firstNewFrameMs = double(clock.nsecsElapsed()) / 1e6;
        });
    clock.start();
    sinceTurn.start();
    turns.start();
    command();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turns.stop();
    QObject::disconnect(frames);
    return run;
}

// Where the viewer can draw a big mesh in bands, it draws it whole for the baseline.
template <class Viewer>
void setBanded(Viewer *viewer, bool on)
{
    if constexpr (requires { viewer->setBandedFrames(on); })
        viewer->setBandedFrames(on);
}

// One paint of the full mesh in one draw, to the screen: the baseline.
double paintMs()
{
    TGLSceneViewer *viewer = window->GLSceneViewer1;
    setBanded(viewer, false);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    viewer->repaint();
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    setBanded(viewer, true);
    return ms;
}

void report(benchmark::State &state, const char *name, const Run &run, double baselineMs)
{
    state.counters[std::string(name) + "_gap_ms"] = run.longestGapMs;
    state.counters[std::string(name) + "_gap_to_paint"] = run.longestGapMs / baselineMs;
}

void BM_LongestEventLoopGap(benchmark::State &state)
{
    for (auto _ : state) {
        window->Lighting1->setChecked(false);
        const Run convert = measure([] { window->Button1->click(); });
        const double paint = paintMs();
        const Run lightOn = measure([] { window->Lighting1->trigger(); });
        const Run lightOff = measure([] { window->Lighting1->trigger(); });
        const Run exportStl = measure([] { window->ExportStlBinaryClick(); });
        window->chooseAdaptiveBound = [] { return AdaptiveBound{20.0, false}; };
        measure([] { window->AdaptiveMesh1->trigger(); }, 100);
        const Run errorMap = measure([] { window->ErrorMap1->trigger(); });
        window->ErrorMap1->trigger();
        state.SetIterationTime(convert.longestGapMs / 1e3);
        state.counters["full_paint_ms"] = paint;
        state.counters["convert_first_frame_ms"] = convert.firstNewFrameMs;
        state.counters["first_frame_to_paint"] = convert.firstNewFrameMs / paint;
        report(state, "convert", convert, paint);
        report(state, "lighting_on", lightOn, paint);
        report(state, "lighting_off", lightOff, paint);
        report(state, "export_stl", exportStl, paint);
        report(state, "error_map", errorMap, paint);
    }
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(benchScratch(), ignored))
        if (entry.path().extension() == ".stl")
            std::filesystem::remove(entry.path(), ignored);
}

} // namespace

BENCHMARK(BM_LongestEventLoopGap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "eventLoopGapBench needs an X display; run it under xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    VardeloApplication app(argc, argv);
    const int size = 4096;
    const QString path = QString::fromStdString((benchScratch() / "terrain.bmp").string());
    if (!saveTerrainBitmap(path, size))
        return 1;
    // The recent-files list of these opens stays out of the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((benchScratch() / "settings").string()));
    VardeloWindows windows = createWindows();
    window = windows.main.get();
    window->show();
    for (int i = 0; i < 500 && !(window->windowHandle() && window->windowHandle()->isExposed());
         ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->openDepthMap(path);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    return 0;
}
