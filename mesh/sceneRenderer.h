// Draws a Scene with OpenGL's fixed-function pipeline (compatibility
// profile). Owns the GPU buffers of the mesh, uploaded once per mesh
// revision, not per frame. Every call needs the GL context current.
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

private:
    void uploadMesh(const StripMesh &mesh);
    void drawMesh(const StripMesh &mesh);

    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    std::int64_t m_indexCount = 0;
    std::uint64_t m_uploadedRevision = ~std::uint64_t(0);
    std::uint64_t m_uploads = 0;
};
