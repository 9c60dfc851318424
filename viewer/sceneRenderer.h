// Draws a Scene with OpenGL's fixed-function pipeline (compatibility
// profile). Owns the GPU buffers of the meshes, uploaded once per mesh
// revision, not per frame; the normals follow on the first lit frame of a
// revision, so an unlit viewer never holds them. Every call needs the GL
// context current.
#pragma once

#include "viewer/scene.h"
#include "viewer/slicedUpload.h"

#include <cstdint>
#include <vector>

// A share of the strip mesh's triangles, from..to of 1, for a frame drawn in
// bands: the first band clears and draws what lies before the mesh, the
// last what lies after it, so the bands in order draw what one call does.
struct MeshBand {
    double from = 0, to = 1;
};

class SceneRenderer {
public:
    void render(const Scene &scene, int width, int height, MeshBand band = {});
    // How many strip indices the scene's mesh draws at full resolution.
    std::int64_t stripIndices(const Scene &scene) const;
    // Frees the GPU buffers; call before the context goes away.
    void release();
    // How often mesh data went to the GPU.
    std::uint64_t meshUploads() const { return m_uploads; }
    // How often indexed meshes went to the GPU.
    std::uint64_t indexedUploads() const { return m_indexedUploads; }
    // How often normals (of either mesh) went to the GPU.
    std::uint64_t normalUploads() const { return m_normalUploads; }
    // Strips of more vertices than this get a coarse stand-in for dragging.
    static constexpr std::int64_t kPreviewVertices = 400000;

    // Begins filling buffers of its own for mesh (with its normals where
    // withNormals) while the scene's mesh stays drawn; a mesh staged before
    // goes. Once staging is done, the first frame whose strip is this mesh
    // takes these buffers instead of uploading it in one go.
    void stageMesh(SharedDepthMesh mesh, bool withNormals);
    // Copies about budget bytes of the staged mesh; true once it is all on the GPU.
    bool stageStep(std::size_t budget);
    double stagedFraction() const { return m_staged.upload.fraction(); }
    // Whether the next step gives a buffer its storage (see SlicedUpload).
    bool stageAllocatesNext() const { return m_staged.upload.allocatesNext(); }
    bool staging() const { return m_staged.mesh != nullptr; }
    // Frees the staged buffers.
    void dropStaged();

private:
    // One glDrawElements of grid points, lit by the normals buffer unless it is 0.
    struct ElementDraw {
        unsigned primitive;
        unsigned vertices, indices, normals;
        std::int64_t count;
        Vec3f position;
        PolygonMode frontMode, backMode;
        std::int64_t first = 0; // the first index drawn
    };
    struct IndexedBuffers {
        unsigned vertices = 0, indices = 0, normals = 0;
        std::int64_t count = 0; // indices
        std::uint64_t uploadedRevision = ~std::uint64_t(0);
        std::uint64_t normalsRevision = ~std::uint64_t(0);
    };

    // A strip mesh's GPU buffers.
    struct StripBuffers {
        unsigned vertices = 0, indices = 0, preview = 0, normals = 0;
        std::int64_t indexCount = 0, previewCount = 0;
    };
    struct StagedStrip {
        SharedDepthMesh mesh;
        StripBuffers buffers;
        std::vector<std::uint32_t> preview;
        bool withNormals = false;
        SlicedUpload upload;
    };

    void drawElements(const ElementDraw &draw);
    static void deleteBuffers(StripBuffers &buffers);
    // Takes the staged buffers for mesh where they hold its data.
    bool adoptStaged(const StripMesh &mesh);
    void releaseStrip();
    void releaseIndexed();
    void uploadIndexedMesh(const IndexedMesh &mesh);
    void drawIndexedMesh(const IndexedMesh &mesh, bool lit);
    void uploadMesh(const StripMesh &mesh);
    // Whether the mesh can be lit: its normals on the GPU, uploaded if need be.
    bool normalsReady(const StripMesh &mesh);
    void drawMesh(const StripMesh &mesh, bool coarse, bool lit, MeshBand band);

    StripBuffers m_strip;
    StagedStrip m_staged;
    std::uint64_t m_uploadedRevision = ~std::uint64_t(0);
    std::uint64_t m_uploads = 0;
    std::uint64_t m_normalsRevision = ~std::uint64_t(0);
    std::uint64_t m_normalUploads = 0;
    IndexedBuffers m_indexed;
    std::uint64_t m_indexedUploads = 0;
};
