// One frame of the viewer's scene under the platform's OpenGL (Mesa's
// software renderer when headless), for meshes of growing size against the
// empty scene as baseline; and the adaptive mesh of a map against its full
// grid: from the mesher to the first frame, and orbit frames. Needs an X
// display: run it under xvfb-run.
#include "adaptive/adaptiveMesher.h"
#include "surface/indexedSurface.h"
#include "viewer/sceneRenderer.h"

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

HeightField terrain(int size)
{
    HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size)};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            map.heights[std::size_t(r) * size + c] =
                std::uint8_t(60 + 60 * std::sin(c * 8.0 / size) * std::cos(r * 11.0 / size));
    return map;
}

SharedDepthMesh terrainMesh(int size)
{
    if (size == 0)
        return nullptr;
    return std::make_shared<const DepthMesh>(convertDepthMap(terrain(size), 128));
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

using Clock = std::chrono::steady_clock;

// A stand-in for a thinned mesh where the mesher gives the full grid: the
// grid of every k-th sample (and the last), to show how the indexed draw
// scales with the triangle count.
TriangleMesh everyKthSample(const HeightField &map, int k)
{
    std::vector<int> cols, rows;
    for (int c = 0; c < map.width; c += k)
        cols.push_back(c);
    if (cols.back() != map.width - 1)
        cols.push_back(map.width - 1);
    for (int r = 0; r < map.height; r += k)
        rows.push_back(r);
    if (rows.back() != map.height - 1)
        rows.push_back(map.height - 1);
    TriangleMesh mesh;
    for (int r : rows)
        for (int c : cols)
            mesh.vertices.push_back({float(c), float(r), map.heightFloat(c, r)});
    const auto w = std::uint32_t(cols.size());
    for (std::uint32_t r = 0; r + 1 < rows.size(); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            const std::uint32_t tl = r * w + c;
            mesh.triangles.push_back({tl, tl + 1, tl + w});
            mesh.triangles.push_back({tl + 1, tl + w + 1, tl + w});
        }
    return mesh;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of a few orbit frames, as a drag draws them when it ends (full detail).
double bestOrbitFrame(SceneRenderer &renderer, Scene &scene, int frames)
{
    double best = 1e9;
    for (int i = 0; i < frames; ++i) {
        scene.camera.orbit(0, 1);
        best = std::min(best, frameSeconds(renderer, scene));
    }
    return best;
}

// The adaptive mesh at bound 1 as the program makes and shows it (mesher,
// the viewer's vertices and normals, upload, first frame), then its orbit
// frames against the full grid's of the same map, one after the other so
// the two never fill memory together. The grid's conversion to its first
// frame is the baseline of the first.
void BM_AdaptiveAgainstGrid(benchmark::State &state)
{
    const int size = int(state.range(0));
    const int stride = int(state.range(1)); // 0: the adaptive mesher at bound 1
    const HeightField map = terrain(size);
    const int frames = 5;
    for (auto _ : state) {
        double adaptiveFirst = 0, adaptiveOrbit = 0, gridFirst = 0, gridOrbit = 0;
        double mesherSeconds = 0, surfaceSeconds = 0;
        std::size_t triangles = 0;
        {
            Scene scene;
            scene.indexedMesh.visible = true;
            SceneRenderer renderer;
            const auto start = Clock::now();
            TriangleMesh mesh =
                stride == 0 ? meshAdaptive(map, {1.0, 0, {}}) : everyKthSample(map, stride);
            mesherSeconds = secondsSince(start);
            const auto built = Clock::now();
            auto surface = std::make_shared<const IndexedSurface>(
                buildIndexedSurface(map, std::move(mesh), 128));
            surfaceSeconds = secondsSince(built);
            scene.indexedMesh.setData(surface);
            renderer.render(scene, viewerWidth, viewerHeight);
            target->context.functions()->glFinish();
            adaptiveFirst = secondsSince(start);
            triangles = surface->triangleCount();
            adaptiveOrbit = bestOrbitFrame(renderer, scene, frames);
            renderer.release();
        }
        {
            Scene scene;
            scene.mesh.visible = true;
            SceneRenderer renderer;
            const auto start = Clock::now();
            scene.mesh.setData(std::make_shared<const DepthMesh>(convertDepthMap(map, 128)));
            renderer.render(scene, viewerWidth, viewerHeight);
            target->context.functions()->glFinish();
            gridFirst = secondsSince(start);
            gridOrbit = bestOrbitFrame(renderer, scene, frames);
            renderer.release();
        }
        state.SetIterationTime(adaptiveFirst);
        state.counters["triangles"] = double(triangles);
        state.counters["grid_triangles"] = 2.0 * (size - 1) * (size - 1);
        state.counters["adaptive_first_frame_s"] = adaptiveFirst;
        state.counters["of_which_mesher_s"] = mesherSeconds;
        state.counters["of_which_viewer_mesh_s"] = surfaceSeconds;
        state.counters["grid_first_frame_s"] = gridFirst;
        state.counters["adaptive_orbit_ms"] = adaptiveOrbit * 1e3;
        state.counters["grid_orbit_ms"] = gridOrbit * 1e3;
        state.counters["orbit_speedup"] = gridOrbit / adaptiveOrbit;
    }
}

} // namespace

BENCHMARK(BM_AdaptiveAgainstGrid)
    ->ArgNames({"size", "stride"})
    ->Args({1024, 0})
    ->Args({4096, 0})
    ->Args({4096, 4})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
