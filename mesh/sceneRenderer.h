// Draws a Scene with OpenGL's fixed-function pipeline (compatibility
// profile). Owns the GPU buffers of the mesh, uploaded once per mesh
// revision, not per frame; the normals follow on the first lit frame of a
// revision, so an unlit viewer never holds them. Every call needs the GL
// context current.
#pragma once

#include "scene.h"

#include <cstdint>

class SceneRenderer {
public:
    void render(const Scene &scene, int width, int height);
    // Frees the GPU buffers; call before the context goes away.
    void release();
    // How often mesh data went to the GPU.
    std::uint64_t meshUploads() const { return m_uploads; }
    // How often normals went to the GPU.
    std::uint64_t normalUploads() const { return m_normalUploads; }
    // Strips of more vertices than this get a coarse stand-in for dragging.
    static constexpr std::int64_t kPreviewVertices = 400000;

private:
    void uploadMesh(const StripMesh &mesh);
    // Whether the mesh can be lit: its normals on the GPU, uploaded if need be.
    bool normalsReady(const StripMesh &mesh);
    void drawMesh(const StripMesh &mesh, bool coarse, bool lit);

    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_previewBuffer = 0;
    unsigned m_normalBuffer = 0;
    std::int64_t m_indexCount = 0;
    std::int64_t m_previewCount = 0;
    std::uint64_t m_uploadedRevision = ~std::uint64_t(0);
    std::uint64_t m_uploads = 0;
    std::uint64_t m_normalsRevision = ~std::uint64_t(0);
    std::uint64_t m_normalUploads = 0;
};
