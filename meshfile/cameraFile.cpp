/*
 * Builds a camera-space model from a depth map and passes it to the writer of the chosen format.
 * The map first becomes metric depth, which yields either points or a surface; a surface is meshed
 * in image space and then unprojected with that same depth. Writing leaves the model unchanged, so
 * one model can serve several formats.
 */
#include "meshfile/cameraFile.h"

#include "camera/cameraSurface.h"
#include "camera/metricDepth.h"
#include "holes/validCells.h"
#include "meshfile/formatWriters.h"
#include "meshfile/meshedMap.h"
#include "output/atomicFile.h"
#include "threemf/threeMfWriter.h"

#include <algorithm>
#include <stdexcept>

namespace {

GreyScale depthGrey(const TriangleMesh &mesh)
{
    if (mesh.vertices.empty())
        return {};
    // Only z is compared, so lo and hi are the vertices of least and greatest depth. Depths from 2
    // to 4.5 give 255 / 2.5 = 102 greys per metre; a flat mesh takes 1 instead of dividing by
    // zero.
    const auto [lo, hi] =
        std::minmax_element(mesh.vertices.begin(), mesh.vertices.end(),
                            [](const MeshVertex &a, const MeshVertex &b) { return a.z < b.z; });
    const double span = double(hi->z) - lo->z;
    return {lo->z, span > 0 ? 255 / span : 1};
}

} // namespace

CameraModel cameraModelOf(const HeightField &map, const DepthCamera &camera,
                          const MeshOptions &mesh, const std::function<void(double)> &progress)
{
    const MetricDepth depth = metricDepthOf(map, camera);
    CameraModel model;
    model.points = camera.points;
    if (camera.points)
        model.mesh = cameraPoints(depth);
    else {
        const HeightField field = imageSpaceField(depth);
        if (mesh.kind == MeshKind::Adaptive) {
            MeshedMap meshed = meshForExport(field, mesh, progress);
            model.maxError = meshed.maxError;
            model.mesh = cameraSurface(depth, meshed.mesh, camera);
        } else
            model.mesh = cameraSurface(depth, validCellSurface(field), camera);
    }
    // Taken from the finished mesh, so the greys span the depths of its own vertices.
    model.grey = depthGrey(model.mesh);
    return model;
}

void writeCameraFile(ExportFormat format, const CameraModel &model, const std::string &source,
                     const std::string &path, const ExportEvents &events)
{
    if (model.points && format != ExportFormat::Ply)
        throw std::invalid_argument("a point cloud is written as PLY only (--format ply)");
    // 3MF has no mesh writer in the format table, so it must return before the table's entry is
    // called.
    if (format == ExportFormat::ThreeMf) {
        writeFileAtomically(path, events.created, [&](ByteSink &sink) {
            writeThreeMf(model.mesh, sink, events.progress, 0, {"meter"});
        });
        return;
    }
    const MeshWriter write = writersOf(format).mesh;
    if (format == ExportFormat::Glb) {
        TriangleMesh glb = forGlbWriter(model.mesh);
        // The writer colours by its mesh's z, which is -Y here: the grey
        // of the height in the picture.
        const GreyScale grey = depthGrey(glb);
        // glb is moved away here, so its grey has to be worked out beforehand.
        write({std::move(glb), model.maxError, grey}, source, path, events);
    } else
        write({model.mesh, model.maxError, model.grey}, source, path, events);
}

std::string cameraSummary(const CameraModel &model)
{
    if (model.points)
        return " (" + withThousands(model.mesh.vertices.size()) + " points)";
    return " (" + withThousands(model.mesh.triangles.size()) + " triangles)";
}
