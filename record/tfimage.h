/* The image record exchanged between Vardelo, Kestrov and Glimra.
 *
 * Its layout is a binary interface between separately built libraries:
 * two signed 32-bit sizes followed by a pointer to width * height 32-bit
 * pixels, rows top to bottom with no gap. A pixel holds blue in bits 0-7,
 * green in 8-15, red in 16-23 and alpha in 24-31, so its bytes lie in
 * memory as blue, green, red, alpha. Pure C, so any host can include it. */
#ifndef VARDELO_TFIMAGE_H
#define VARDELO_TFIMAGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t TFColor32;

typedef struct TFImage {
    int32_t width;
    int32_t height;
    TFColor32 *pixels;
} TFImage;

#ifdef __cplusplus
}
#define TFIMAGE_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TFIMAGE_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

TFIMAGE_STATIC_ASSERT(sizeof(TFColor32) == 4, "a pixel is 32 bits");
TFIMAGE_STATIC_ASSERT(offsetof(TFImage, width) == 0, "width comes first");
TFIMAGE_STATIC_ASSERT(offsetof(TFImage, height) == 4, "height follows width");
TFIMAGE_STATIC_ASSERT(offsetof(TFImage, pixels) == 8, "pixels follow height");
TFIMAGE_STATIC_ASSERT(sizeof(TFImage) == 8 + sizeof(void *), "nothing after pixels");

#endif
