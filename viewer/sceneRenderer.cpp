/*
 * Draws a frame in a fixed order: clear, grid, axes, points, strip mesh, indexed mesh, letters.
 * Each mesh carries a revision that is compared with the one last uploaded, and a difference
 * refills the GPU buffers just before drawing. A strip can also be staged: stageMesh queues its
 * arrays, repeated stageStep calls copy them, and uploadMesh takes over the finished buffers when
 * that mesh appears in the scene. Both meshes end in drawElements, which puts the GL state it
 * changes back so that later draws start from plain filled, unlit drawing.
 */
#include "viewer/sceneRenderer.h"

#include "surface/previewStrip.h"
#include "viewer/letterShapes.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Fill leaves the switch, so a value outside the enum also ends up as GL_FILL.
GLenum glMode(PolygonMode mode)
{
    switch (mode) {
    case PolygonMode::Lines: return GL_LINE;
    case PolygonMode::Points: return GL_POINT;
    case PolygonMode::Fill: break;
    }
    return GL_FILL;
}

// Blends colour only: the framebuffer's alpha stays 1, as the widget
// composes it as premultiplied and a lower alpha would garble the colours.
void blendColourOnly()
{
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

void drawGrid(const LineGrid &grid)
{
    glPushMatrix();
    glTranslatef(grid.position.x, grid.position.y, grid.position.z);
    // Line smoothing puts the pixel coverage into alpha, so it shows only with blending on.
    glEnable(GL_LINE_SMOOTH);
    blendColourOnly();
    glLineWidth(grid.lineWidth);
    glColor4f(grid.colour.r, grid.colour.g, grid.colour.b, grid.colour.a);
    const float e = float(grid.extent);
    glBegin(GL_LINES);
    // Both ends are included: an extent of 50 gives 101 lines each way, 202 in all.
    for (int i = -grid.extent; i <= grid.extent; ++i) {
        glVertex3f(-e, 0, float(i));
        glVertex3f(e, 0, float(i));
        glVertex3f(float(i), 0, -e);
        glVertex3f(float(i), 0, e);
    }
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPopMatrix();
}

// Does not test pivot.visible, since the axes show even while the pivot is hidden.
void drawAxes(const AxesPivot &pivot)
{
    glPushMatrix();
    glTranslatef(pivot.position.x, pivot.position.y, pivot.position.z);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, pivot.stipple);
    blendColourOnly();
    glLineWidth(1);
    const float l = float(pivot.axisLength);
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis) {
        float tip[3] = {0, 0, 0};
        float colour[3] = {0, 0, 0};
        colour[axis] = 1;
        tip[axis] = l;
        glColor3fv(colour);
        glVertex3f(0, 0, 0);
        glVertex3fv(tip);
        // Only the entries for this axis change, so the same arrays serve the negative half. Each
        // half is a segment of its own from the origin, and GL restarts the dash pattern for each
        // segment of GL_LINES.
        colour[axis] = 0.5f;
        tip[axis] = -l;
        glColor3fv(colour);
        glVertex3f(0, 0, 0);
        glVertex3fv(tip);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glPopMatrix();
}

void drawText(const FlatText &text)
{
    if (!text.visible)
        return;
    // Built once, on the first visible letter drawn, and kept for the life of the program.
    static const std::vector<float> shapes[3] = {letterTriangles('X'), letterTriangles('Y'),
                                                 letterTriangles('Z')};
    const int which = text.letter == 'X' ? 0 : text.letter == 'Y' ? 1 : text.letter == 'Z' ? 2 : -1;
    if (which < 0)
        return;
    const std::vector<float> &outline = shapes[which];
    glPushMatrix();
    glTranslatef(text.position.x, text.position.y, text.position.z);
    glScalef(text.scale, text.scale, text.scale);
    glColor4f(text.colour.r, text.colour.g, text.colour.b, text.colour.a);
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i + 1 < outline.size(); i += 2)
        glVertex2f(outline[i], outline[i + 1]);
    glEnd();
    glPopMatrix();
}

// base is the address of the points in client memory while no array buffer is bound, or null while
// one is bound, when GL reads the pointers as byte offsets into that buffer. The buffer must be
// bound before this call, because the pointer calls record the binding.
void setGridPointArrays(const void *base)
{
    const auto *bytes = static_cast<const char *>(base);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(GridPoint), bytes + offsetof(GridPoint, x));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GridPoint), bytes + offsetof(GridPoint, rgba));
}

void unsetGridPointArrays()
{
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// One white directional light from the upper left of the view and in front
// of it, fixed to the camera so the relief reads the same from every side;
// the vertex colours are the material, so the grey levels stay.
void lightFromUpperLeft()
{
    glPushMatrix();
    // GL transforms a light position by the current modelview matrix. With the identity loaded,
    // the direction is taken in eye space and stays fixed to the camera.
    glLoadIdentity();
    // The last component 0 makes this a direction rather than a place; the other three form a unit
    // vector.
    const GLfloat direction[4] = {-0.57735f, 0.57735f, 0.57735f, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glPopMatrix();
    // Ambient and diffuse add up to 1, so a surface facing the light shows its full vertex colour
    // and one turned away keeps 0.3 of it.
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 1};
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    // GL's own scene ambient is not zero by default and would brighten the mesh beyond those
    // shares.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // Chosen before GL_COLOR_MATERIAL is enabled, so that the current colour does not get into
    // other material properties.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

// Undoes the enables of lightFromUpperLeft, so that what is drawn next keeps its plain colours.
void lightsOff()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
}

void drawPoints(const PointCloud &points)
{
    if (!points.visible || points.count() == 0)
        return;
    glPushMatrix();
    glTranslatef(points.position.x, points.position.y, points.position.z);
    glPointSize(1);
    // These points come from client memory, so no array buffer may be bound here. bufferData and
    // drawElements both leave binding 0 behind for this reason.
    setGridPointArrays(points.table->points.data());
    glDrawArrays(GL_POINTS, 0, GLsizei(points.count()));
    unsetGridPointArrays();
    glPopMatrix();
}

// Creates the buffer when it has none and fills it.
void bufferData(GLenum target, unsigned &buffer, const void *data, std::size_t bytes)
{
    if (buffer == 0)
        glGenBuffers(1, &buffer);
    // glBufferData replaces the whole store, so an existing buffer name can be refilled with data
    // of another size.
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

// Zeroing the name makes a second call harmless and lets bufferData create a new buffer later.
void deleteBuffer(unsigned &buffer)
{
    if (buffer != 0)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
}

} // namespace

void SceneRenderer::drawElements(const ElementDraw &draw)
{
    if (draw.normals != 0) {
        lightFromUpperLeft();
        // glNormalPointer records the buffer bound now, so the vertex buffer can be bound
        // afterwards without disturbing the normals. GL maps the signed shorts to the range -1 to
        // 1.
        glBindBuffer(GL_ARRAY_BUFFER, draw.normals);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_SHORT, sizeof(GridNormal), nullptr);
    }
    glPushMatrix();
    glTranslatef(draw.position.x, draw.position.y, draw.position.z);
    glPolygonMode(GL_FRONT, glMode(draw.frontMode));
    glPolygonMode(GL_BACK, glMode(draw.backMode));
    glLineWidth(1);
    glPointSize(1);
    glBindBuffer(GL_ARRAY_BUFFER, draw.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
    setGridPointArrays(nullptr);
    // GL takes the offset into the bound index buffer as a pointer.
    const std::uintptr_t offset = std::uintptr_t(draw.first) * sizeof(std::uint32_t);
    glDrawElements(draw.primitive, GLsizei(draw.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(offset)); // NOLINT(performance-no-int-to-ptr)
    unsetGridPointArrays();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The polygon mode is global GL state: left at lines or points, it would also change how the
    // letters are drawn.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPopMatrix();
    if (draw.normals != 0) {
        glDisableClientState(GL_NORMAL_ARRAY);
        lightsOff();
    }
}

void SceneRenderer::uploadMesh(const StripMesh &mesh)
{
    // Finished staged buffers spare this frame the whole copy. Otherwise the mesh is uploaded here
    // in one go.
    if (adoptStaged(mesh))
        return;
    m_uploadedRevision = mesh.revision;
    m_strip.indexCount = 0;
    m_strip.previewCount = 0;
    if (!mesh.data || mesh.data->empty()) {
        // Drop the old mesh's memory too, not only its draw call.
        releaseStrip();
        // releaseStrip has just reset the revision. Recording it again keeps an empty mesh from
        // coming back here on every frame.
        m_uploadedRevision = mesh.revision;
        return;
    }
    // The last mesh's normals go with it; this one's follow when it is lit.
    deleteBuffer(m_strip.normals);
    const DepthMesh &data = *mesh.data;
    bufferData(GL_ARRAY_BUFFER, m_strip.vertices, data.points.data(),
               data.points.size() * sizeof(GridPoint));
    bufferData(GL_ELEMENT_ARRAY_BUFFER, m_strip.indices, data.strip.data(),
               data.strip.size() * sizeof(std::uint32_t));
    m_strip.indexCount = std::int64_t(data.strip.size());

    // The preview is built from the grid's width and height, which does not suit a mesh with
    // holes. An empty preview leaves previewCount at 0, and drawMesh then uses the full index list
    // even while dragging.
    const std::vector<std::uint32_t> preview =
        data.holes ? std::vector<std::uint32_t>{}
                   : buildPreviewStrip(data.width, data.height, kPreviewVertices);
    m_strip.previewCount = std::int64_t(preview.size());
    if (!preview.empty())
        bufferData(GL_ELEMENT_ARRAY_BUFFER, m_strip.preview, preview.data(),
                   preview.size() * sizeof(std::uint32_t));
    ++m_uploads;
}

// Only queues the arrays; the copying is left to stageStep. An empty or null mesh just clears what
// was staged before.
void SceneRenderer::stageMesh(SharedDepthMesh mesh, bool withNormals)
{
    dropStaged();
    if (!mesh || mesh->empty())
        return;
    const DepthMesh &data = *mesh;
    StagedStrip &staged = m_staged;
    // Normals count only when there is one for each point. Clearing the flag otherwise keeps
    // adoptStaged from marking them as uploaded.
    staged.withNormals = withNormals && data.normals.size() == data.points.size();
    // Kept in m_staged rather than in a local, because its bytes are still read by later steps.
    staged.preview = data.holes ? std::vector<std::uint32_t>{}
                                : buildPreviewStrip(data.width, data.height, kPreviewVertices);
    staged.upload.add(GL_ARRAY_BUFFER, staged.buffers.vertices, data.points.data(),
                      data.points.size() * sizeof(GridPoint));
    staged.upload.add(GL_ELEMENT_ARRAY_BUFFER, staged.buffers.indices, data.strip.data(),
                      data.strip.size() * sizeof(std::uint32_t));
    staged.buffers.indexCount = std::int64_t(data.strip.size());
    if (!staged.preview.empty())
        staged.upload.add(GL_ELEMENT_ARRAY_BUFFER, staged.buffers.preview, staged.preview.data(),
                          staged.preview.size() * sizeof(std::uint32_t));
    staged.buffers.previewCount = std::int64_t(staged.preview.size());
    if (staged.withNormals)
        staged.upload.add(GL_ARRAY_BUFFER, staged.buffers.normals, data.normals.data(),
                          data.normals.size() * sizeof(GridNormal));
    // Holding the shared pointer keeps the queued point, strip and normal arrays alive until the
    // copy is done. Moving it does not move the mesh, so the queued addresses stay good.
    staged.mesh = std::move(mesh);
}

// With nothing staged this is true at once, so a caller that loops until it is done stops.
bool SceneRenderer::stageStep(std::size_t budget)
{
    return !m_staged.mesh || m_staged.upload.step(budget);
}

void SceneRenderer::dropStaged()
{
    // Must come before the reset below, which forgets the buffer names without freeing the GPU
    // memory.
    deleteBuffers(m_staged.buffers);
    m_staged = StagedStrip{};
}

// The mesh is matched by pointer, not by content: an equal copy in another object is uploaded
// afresh. An unfinished upload is refused as well.
bool SceneRenderer::adoptStaged(const StripMesh &mesh)
{
    if (!m_staged.mesh || m_staged.mesh != mesh.data || !m_staged.upload.done())
        return false;
    // Frees the old strip before its names are overwritten. It also resets both revisions, so they
    // are set only after this call.
    releaseStrip();
    m_strip = m_staged.buffers;
    // The names now belong to m_strip; clearing them here leaves one owner to delete them.
    m_staged.buffers = StripBuffers{};
    // Without staged normals the normals revision stays reset, and normalsReady uploads them on
    // the first lit frame.
    if (m_staged.withNormals) {
        m_normalsRevision = mesh.revision;
        ++m_normalUploads;
    }
    m_staged = StagedStrip{};
    m_uploadedRevision = mesh.revision;
    ++m_uploads;
    return true;
}

// Needs mesh.data to be set and the current revision's vertices uploaded; drawMesh sees to both
// before calling. A mesh without a normal for each point is drawn unlit.
bool SceneRenderer::normalsReady(const StripMesh &mesh)
{
    const DepthMesh &data = *mesh.data;
    if (data.normals.size() != data.points.size())
        return false;
    if (m_normalsRevision == mesh.revision)
        return true;
    bufferData(GL_ARRAY_BUFFER, m_strip.normals, data.normals.data(),
               data.normals.size() * sizeof(GridNormal));
    m_normalsRevision = mesh.revision;
    ++m_normalUploads;
    return true;
}

// Counted from the mesh data, not the GPU buffers, so it is right before the first upload too. A
// hidden mesh counts as 0.
std::int64_t SceneRenderer::stripIndices(const Scene &scene) const
{
    const StripMesh &mesh = scene.mesh;
    return mesh.visible && mesh.data ? std::int64_t(mesh.data->strip.size()) : 0;
}

void SceneRenderer::drawMesh(const StripMesh &mesh, bool coarse, bool lit, MeshBand band)
{
    // Comes before the visibility test, so a hidden mesh is uploaded too and is ready when it is
    // shown.
    if (mesh.revision != m_uploadedRevision)
        uploadMesh(mesh);
    if (!mesh.visible || m_strip.indexCount == 0)
        return;
    // Asked only once the mesh is sure to be visible and not empty, as this call may upload the
    // normals.
    lit = lit && normalsReady(mesh);
    const bool preview = coarse && m_strip.previewCount > 0;
    // A mesh with holes is a triangle list, drawn whole: it has no coarse
    // stand-in, so it is never drawn in bands either.
    const bool triangles = !preview && mesh.data && mesh.data->holes;
    std::int64_t first = 0, count = preview ? m_strip.previewCount : m_strip.indexCount;
    if (!preview && !triangles && (band.from > 0 || band.to < 1)) {
        // Triangle i of a strip is indices i..i+2: a band of triangles
        // [a, b) takes indices [a, b + 2), and the next band begins at b.
        // Bands begin on even triangles, so each keeps its vertex order and
        // lines and points land on the pixels one draw gives them.
        const std::int64_t stripTriangles = std::max<std::int64_t>(count - 2, 0);
        // Rounds down to an even triangle. With 1002 indices there are 1000 triangles, and a band
        // from 0.333 to 0.667 covers triangles 332 up to 666: 336 indices starting at 332. The
        // next band starts at 666.
        const auto at = [&](double f) {
            return std::int64_t(f * double(stripTriangles)) & ~std::int64_t(1);
        };
        first = at(band.from);
        // The last band takes the exact end, since rounding an odd count such as 1001 down to 1000
        // would lose the final triangle.
        const std::int64_t last = band.to >= 1 ? stripTriangles : at(band.to);
        // A very narrow band can round to the same triangle at both ends. It then draws nothing,
        // rather than the two spare indices.
        count = last > first ? last - first + 2 : 0;
    }
    // The band that starts at 0 draws a triangle list whole, so later bands must skip it.
    if (count == 0 || (triangles && band.from > 0))
        return;
    drawElements({triangles ? GLenum(GL_TRIANGLES) : GLenum(GL_TRIANGLE_STRIP), m_strip.vertices,
                  preview ? m_strip.preview : m_strip.indices, lit ? m_strip.normals : 0u, count,
                  mesh.position, mesh.frontMode, mesh.backMode, first});
}

void SceneRenderer::uploadIndexedMesh(const IndexedMesh &mesh)
{
    // Resets the revisions and the count too, so the new revision is recorded after it. An empty
    // mesh then keeps count 0 and is not tried again until its revision changes.
    releaseIndexed();
    m_indexed.uploadedRevision = mesh.revision;
    if (!mesh.data || mesh.data->empty())
        return;
    const IndexedSurface &data = *mesh.data;
    bufferData(GL_ARRAY_BUFFER, m_indexed.vertices, data.points.data(),
               data.points.size() * sizeof(GridPoint));
    bufferData(GL_ELEMENT_ARRAY_BUFFER, m_indexed.indices, data.mesh.triangles.data(),
               data.mesh.triangles.size() * sizeof(MeshTriangle));
    // The draw call counts indices, three to a triangle, and reads the triangle array as a plain
    // run of 32-bit indices.
    m_indexed.count = std::int64_t(data.mesh.triangles.size()) * 3;
    ++m_indexedUploads;
}

void SceneRenderer::drawIndexedMesh(const IndexedMesh &mesh, bool lit)
{
    if (mesh.revision != m_indexed.uploadedRevision)
        uploadIndexedMesh(mesh);
    if (!mesh.visible || m_indexed.count == 0)
        return;
    // A count above 0 means this revision was uploaded from real data, so the pointer is set here.
    const IndexedSurface &data = *mesh.data;
    lit = lit && data.normals.size() == data.points.size();
    // Normals have a revision of their own, so switching the light on later uploads them alone and
    // leaves the vertices as they are.
    if (lit && m_indexed.normalsRevision != mesh.revision) {
        bufferData(GL_ARRAY_BUFFER, m_indexed.normals, data.normals.data(),
                   data.normals.size() * sizeof(GridNormal));
        m_indexed.normalsRevision = mesh.revision;
        ++m_normalUploads;
    }
    drawElements({GL_TRIANGLES, m_indexed.vertices, m_indexed.indices, lit ? m_indexed.normals : 0u,
                  m_indexed.count, mesh.position, mesh.frontMode, mesh.backMode, 0});
}

void SceneRenderer::render(const Scene &scene, int width, int height, MeshBand band)
{
    const bool first = band.from <= 0, last = band.to >= 1;
    // Clearing in a later band would wipe out what the earlier ones drew. It comes before the size
    // test, so a view without area is still cleared by the first band.
    if (first) {
        glClearColor(scene.background.r, scene.background.g, scene.background.b,
                     scene.background.a);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (width <= 0 || height <= 0)
        return;

    // State and matrices are set on every call, since other code may use the context between two
    // bands.
    glDisable(GL_LIGHTING); // only the mesh is ever lit, in drawMesh
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // A fragment at the same depth as an earlier one replaces it, and one exactly at the cleared
    // depth of 1 still passes.
    glDepthFunc(GL_LEQUAL);
    glShadeModel(scene.shadeModel == ShadeModel::Flat ? GL_FLAT : GL_SMOOTH);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(scene.camera.projectionMatrix(width, height).data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(scene.camera.viewMatrix().data());

    if (first) {
        if (scene.grid.visible)
            drawGrid(scene.grid);
        drawAxes(scene.pivot);
        drawPoints(scene.points);
    }
    drawMesh(scene.mesh, scene.interacting, scene.lighting, band);
    // The indexed mesh and the letters wait for the last band, when the strip is complete.
    if (!last)
        return;
    drawIndexedMesh(scene.indexedMesh, scene.lighting);
    drawText(scene.textX);
    drawText(scene.textY);
    drawText(scene.textZ);
}

// Covers the staged buffers as well as the drawn ones. The revisions are reset, so a later render
// uploads the meshes again.
void SceneRenderer::release()
{
    releaseStrip();
    releaseIndexed();
    dropStaged();
}

void SceneRenderer::deleteBuffers(StripBuffers &buffers)
{
    deleteBuffer(buffers.vertices);
    deleteBuffer(buffers.indices);
    deleteBuffer(buffers.preview);
    deleteBuffer(buffers.normals);
    // Also zeroes the index counts, so nothing tries to draw from the deleted buffers.
    buffers = StripBuffers{};
}

void SceneRenderer::releaseStrip()
{
    deleteBuffers(m_strip);
    // All bits set stands for nothing uploaded. Mesh revisions count up from 0, so even a mesh
    // still at revision 0 differs from it.
    m_normalsRevision = ~std::uint64_t(0);
    m_uploadedRevision = ~std::uint64_t(0);
}

void SceneRenderer::releaseIndexed()
{
    deleteBuffer(m_indexed.vertices);
    deleteBuffer(m_indexed.indices);
    deleteBuffer(m_indexed.normals);
    // Brings back count 0 and the unset revisions, so the next drawIndexedMesh uploads again.
    m_indexed = IndexedBuffers{};
}
