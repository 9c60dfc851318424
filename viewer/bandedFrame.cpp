/*
 * Draws a scene into an offscreen framebuffer over several calls and copies the result to a
 * window's framebuffer. drawBand() compares the scene's key with the stored one, renders the next
 * share of the triangles and times it to size the following band. Once the share reaches 1,
 * completeFor() can confirm that the frame still matches the scene, and show() copies it.
 */
#include "viewer/bandedFrame.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>

namespace {

void add(std::vector<double> &key, const SceneObject &object)
{
    key.insert(key.end(),
               {double(object.visible), object.position.x, object.position.y, object.position.z});
}

void add(std::vector<double> &key, const Rgba &colour)
{
    key.insert(key.end(), {colour.r, colour.g, colour.b, colour.a});
}

} // namespace

// Flattens the look into numbers so that two looks compare with a plain vector comparison. Points
// and meshes enter by their revision, not their data, so a change of geometry must come with a new
// revision to be noticed. A new field that affects the pixels has to be added here, or a stale
// frame would pass as current.
std::vector<double> frameKey(const Scene &scene, int width, int height)
{
    std::vector<double> key{double(width), double(height), double(scene.lighting),
                            double(scene.shadeModel), double(scene.interacting)};
    add(key, scene.background);
    add(key, scene.pivot);
    key.insert(key.end(), {scene.pivot.axisLength, double(scene.pivot.stipple)});
    add(key, scene.grid);
    add(key, scene.grid.colour);
    key.insert(key.end(), {double(scene.grid.extent), scene.grid.lineWidth});
    add(key, scene.points);
    key.push_back(double(scene.points.revision));
    add(key, scene.mesh);
    key.insert(key.end(), {double(scene.mesh.revision), double(scene.mesh.frontMode),
                           double(scene.mesh.backMode)});
    add(key, scene.indexedMesh);
    key.insert(key.end(), {double(scene.indexedMesh.revision), double(scene.indexedMesh.frontMode),
                           double(scene.indexedMesh.backMode)});
    for (const FlatText *text : {&scene.textX, &scene.textY, &scene.textZ}) {
        add(key, *text);
        add(key, text->colour);
        key.insert(key.end(), {double(text->letter), text->scale});
    }
    // The matrices stand for the whole camera: position, target and focal length reach the key
    // through them.
    for (const double m : scene.camera.projectionMatrix(width, height))
        key.push_back(m);
    for (const double m : scene.camera.viewMatrix())
        key.push_back(m);
    return key;
}

void BandedFrame::resize(int width, int height)
{
    // Buffers of the right size are kept, since the bands drawn so far live in them between calls.
    if (m_framebuffer != 0 && width == m_width && height == m_height)
        return;
    release();
    m_width = width;
    m_height = height;
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
}

bool BandedFrame::drawBand(SceneRenderer &renderer, const Scene &scene, int width, int height,
                           unsigned drawFramebuffer, double bandMs)
{
    std::vector<double> key = frameKey(scene, width, height);
    if (key != m_key) {
        m_key = std::move(key);
        m_done = 0;
        m_complete = false;
    }
    if (m_complete)
        return true;
    resize(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, width, height);
    // The last band is cut off at 1, so it may be smaller than the planned share.
    const double to = std::min(1.0, m_done + m_bandShare);
    const auto start = std::chrono::steady_clock::now();
    renderer.render(scene, width, height, {m_done, to});
    // The drawing happens here, in this turn, not at some later flush.
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The next band as large as fits the time, within reason.
    m_bandShare = std::clamp((to - m_done) * bandMs / std::max(ms, 0.5), 0.001, 0.5);
    m_done = to;
    m_complete = to >= 1;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    return m_complete;
}

bool BandedFrame::completeFor(const Scene &scene, int width, int height) const
{
    // A finished frame of an earlier look does not count, so the key is built anew and compared at
    // each call.
    return m_complete && m_key == frameKey(scene, width, height);
}

void BandedFrame::show(unsigned framebuffer) const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Source and target rectangles are equal, so pixels are copied one to one, and only colour is
    // taken. The target needs at least the size the frame was drawn at to show all of it.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// The class has no destructor to free the GL objects, so its owner calls this while the context is
// current. Zeroed names make a second call harmless and let the next resize() allocate again.
void BandedFrame::release()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour != 0)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_depth != 0)
        glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_colour = m_depth = 0;
    m_width = m_height = 0;
    // The drawn bands went with the buffers, so the progress and the completed state must go too.
    m_key.clear();
    m_complete = false;
    m_done = 0;
}
