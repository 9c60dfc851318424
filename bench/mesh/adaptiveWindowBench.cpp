// Through the main window, a 4096 x 4096 map: from choosing Convert >
// Adaptive mesh at bound 1 to its first frame, against Convert Depthmap (the
// full grid) to its first frame in the same run; then switching the error
// map on. And opening the map as the command line does (on the event loop's
// next turn) against the open dialog's choice, each to its status text.
// And the blur command through the window (filter, working map, pictures)
// against the same Kestrov filter run alone on the bitmap.
// Needs an X display: run it under xvfb-run.
#include "app/adaptiveBound.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "app/vardeloApplication.h"
#include "bench/mesh/terrainBitmap.h"
#include "bench/support/benchScratch.h"
#include "filters/kestrovApi.h"
#include "image/imageIOVideo.h"
#include "record/image.h"

#include <QAction>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

TForm4 *window = nullptr;

std::uint64_t uploads()
{
    return window->GLSceneViewer1->meshUploads() + window->GLSceneViewer1->indexedUploads();
}

// The command, then the event loop until the viewer has drawn (uploaded)
// the new mesh, then that frame finished on the GPU.
double secondsToFrame(const std::function<void()> &command)
{
    const std::uint64_t before = uploads();
    const auto start = std::chrono::steady_clock::now();
    command();
    while (uploads() == before &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TGLSceneViewer *viewer = window->GLSceneViewer1;
    viewer->makeCurrent();
    viewer->context()->functions()->glFinish();
    viewer->doneCurrent();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AdaptiveMeshToFirstFrame(benchmark::State &state)
{
    window->chooseAdaptiveBound = [] { return AdaptiveBound{1.0, false}; };
    for (auto _ : state) {
        const double grid = secondsToFrame([] { window->Button1->click(); });
        const double adaptive = secondsToFrame([] { window->AdaptiveMesh1->trigger(); });
        const double errorMap = secondsToFrame([] { window->ErrorMap1->trigger(); });
        window->ErrorMap1->trigger();
        // Each command's own repaint drew its mesh: one upload each.
        const TGLSceneViewer *viewer = window->GLSceneViewer1;
        if (viewer->meshUploads() < 2 || viewer->indexedUploads() < 1)
            state.SkipWithError("the viewer drew no frame");
        state.SetIterationTime(adaptive);
        state.counters["adaptive_s"] = adaptive;
        state.counters["grid_s"] = grid;
        state.counters["ratio_to_grid"] = adaptive / grid;
        state.counters["error_map_on_s"] = errorMap;
        state.counters["triangles"] =
            double(window->GLSceneViewer1->scene().indexedMesh.triangleCount());
    }
}

QString mapPath;

// The command, then the event loop until the status line says the map is in.
double secondsToOpened(const std::function<void()> &command)
{
    window->setStatusNow(QString());
    const auto start = std::chrono::steady_clock::now();
    command();
    while (!window->statusText().startsWith(QLatin1String("Image ")) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenFromCommandLineAgainstDialog(benchmark::State &state)
{
    window->chooseOpenFile = [] { return mapPath; };
    for (auto _ : state) {
        const double dialog = secondsToOpened([] { window->OpenBMPfile1Click(); });
        const double commandLine = secondsToOpened([] { openAtStart(*window, mapPath); });
        state.SetIterationTime(commandLine);
        state.counters["command_line_s"] = commandLine;
        state.counters["dialog_s"] = dialog;
        state.counters["later_by_s"] = commandLine - dialog;
    }
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BlurThroughWindowAgainstFilterAlone(benchmark::State &state)
{
    constexpr int kRadius = 10;
    QImage picture = loadBitmap(mapPath);
    const KestrovApi &k = linkedKestrov();
    window->RadioButton3->click(); // Gaussian
    for (auto _ : state) {
        window->TrackBar1->setValue(0);
        const double command = secondsOf([] { window->TrackBar1->setValue(kRadius); });
        const double alone = secondsOf([&] {
            TFImage *in = bitmapToImage(picture);
            TFImage *out = createImageLike(in);
            KestrovFilter filter = k.createFilter("filterBlur");
            k.setParameterImage(filter, "inImage", in);
            k.setParameterImage(filter, "outImage", out);
            k.setParameterInteger(filter, "mode", 2);
            k.setParameterInteger(filter, "radius", kRadius);
            k.run(filter);
            k.deleteFilter(filter);
            freeImage(in);
            freeImage(out);
        });
        state.SetIterationTime(command);
        state.counters["command_s"] = command;
        state.counters["filter_alone_s"] = alone;
        state.counters["ratio_to_filter"] = command / alone;
    }
    window->TrackBar1->setValue(0);
}

} // namespace

BENCHMARK(BM_BlurThroughWindowAgainstFilterAlone)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenFromCommandLineAgainstDialog)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AdaptiveMeshToFirstFrame)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "adaptiveWindowBench needs an X display; run it under xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    VardeloApplication app(argc, argv);
    const int size = 4096;
    const QString path = QString::fromStdString((benchScratch() / "terrain.bmp").string());
    mapPath = path;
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
