// A full-resolution frame of a big mesh drawn offscreen a band of its
// triangles at a time, each band a bounded draw, so a software renderer's
// seconds-long frame is spread over many turns of the event loop; the
// window shows the coarse mesh meanwhile and this frame once complete. A
// frame belongs to one look of the scene (frameKey): any change starts
// it anew. Every call needs the GL context current.
#pragma once

#include "viewer/sceneRenderer.h"

#include <cstdint>
#include <vector>

// Everything a frame's pixels depend on, for comparing two looks of a scene.
std::vector<double> frameKey(const Scene &scene, int width, int height);

class BandedFrame {
public:
    // Draws the next band of scene's frame into the offscreen buffer,
    // starting over where the look changed; aims at bandMs of drawing.
    // Leaves drawFramebuffer bound. True once the frame is complete.
    bool drawBand(SceneRenderer &renderer, const Scene &scene, int width, int height,
                  unsigned drawFramebuffer, double bandMs);
    // Whether the complete frame is of this look.
    bool completeFor(const Scene &scene, int width, int height) const;
    // Copies the complete frame into framebuffer.
    void show(unsigned framebuffer) const;
    void release();

private:
    void resize(int width, int height);

    unsigned m_framebuffer = 0, m_colour = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
    std::vector<double> m_key;
    double m_done = 0;         // of the mesh's triangles, 0..1
    double m_bandShare = 0.02; // of the triangles per band, learnt from the last band
    bool m_complete = false;
};
