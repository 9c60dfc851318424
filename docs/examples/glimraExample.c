/* Edges of a 64 x 64 picture with Glimra's Canny filter, from C. */
#include "glimra.h"

#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    enum { W = 64, H = 64 };
    TFColor32 *in = calloc((size_t)W * H, 4), *out = calloc((size_t)W * H, 4);
    for (int i = 0; i < W * H; ++i) /* a bright square on black, opaque */
        in[i] = (i % W > 16 && i % W < 48 && i / W > 16 && i / W < 48) ? 0xFFFFFFFFu : 0xFF000000u;
    TFImage input = {W, H, in}, output = {W, H, out};
    filterCvCanny(&input, &output, 50, 150);
    int edges = 0;
    for (int i = 0; i < W * H; ++i)
        edges += (out[i] & 0xFF) == 255;
    printf("%d edge pixels\n", edges);
    free(in);
    free(out);
    return edges > 0 ? 0 : 1;
}
