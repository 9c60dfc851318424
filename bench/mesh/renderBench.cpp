// One frame of the viewer's scene under the platform's OpenGL (Mesa's
// software renderer when headless), for meshes of growing size against the
// empty scene as baseline. Needs an X display: run it under xvfb-run.
#include "sceneRenderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int viewerWidth = 639;
constexpr int viewerHeight = 572;

struct GlTarget {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;

    GlTarget()
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface)) {
            std::fprintf(stderr, "no OpenGL context\n");
            std::exit(1);
        }
        fbo = std::make_unique<QOpenGLFramebufferObject>(viewerWidth, viewerHeight,
                                                         QOpenGLFramebufferObject::Depth);
        fbo->bind();
        context.functions()->glViewport(0, 0, viewerWidth, viewerHeight);
    }
};

GlTarget *target = nullptr;

SharedDepthMesh terrainMesh(int size)
{
    if (size == 0)
        return nullptr;
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size)};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            map.heights[std::size_t(r) * size + c] =
                std::uint8_t(60 + 60 * std::sin(c * 8.0 / size) * std::cos(r * 11.0 / size));
    return std::make_shared<const DepthMesh>(convertDepthMap(map, 128));
}

double frameSeconds(SceneRenderer &renderer, const Scene &scene)
{
    const auto start = std::chrono::steady_clock::now();
    renderer.render(scene, viewerWidth, viewerHeight);
    target->context.functions()->glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double emptySceneSeconds()
{
    Scene scene;
    SceneRenderer renderer;
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, frameSeconds(renderer, scene));
    return best;
}

void BM_RenderFrame(benchmark::State &state)
{
    Scene scene;
    scene.mesh.visible = true;
    scene.mesh.setData(terrainMesh(int(state.range(0))));
    scene.mesh.frontMode = scene.mesh.backMode = PolygonMode(state.range(1));
    scene.interacting = state.range(2) != 0; // a drag draws the coarse stand-in
    scene.lighting = state.range(3) != 0;
    SceneRenderer renderer;
    const double upload = frameSeconds(renderer, scene); // the one upload happens here
    const double baseline = emptySceneSeconds();
    double best = 1e9;
    for (auto _ : state) {
        scene.camera.orbit(0, 1); // as a drag would, so nothing is cached
        const double s = frameSeconds(renderer, scene);
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    renderer.release();
    state.counters["best_ms"] = best * 1e3;
    state.counters["first_frame_with_upload_ms"] = upload * 1e3;
    state.counters["ratio_to_empty_scene"] = best / baseline;
}

} // namespace

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"size", "mode", "dragging", "lit"})
    ->Args({0, int(PolygonMode::Fill), 0, 0})
    ->Args({1024, int(PolygonMode::Fill), 0, 0})
    ->Args({1024, int(PolygonMode::Fill), 0, 1})
    ->Args({2048, int(PolygonMode::Fill), 0, 0})
    ->Args({2048, int(PolygonMode::Fill), 0, 1})
    ->Args({2048, int(PolygonMode::Lines), 0, 0})
    ->Args({2048, int(PolygonMode::Points), 0, 0})
    ->Args({2048, int(PolygonMode::Fill), 1, 0})
    ->Args({2048, int(PolygonMode::Fill), 1, 1})
    ->Args({2048, int(PolygonMode::Lines), 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "renderBench needs an X display; run it under xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    GlTarget gl;
    target = &gl;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    target = nullptr;
    return 0;
}
