/* The one entry point of the optional picture module, a plain C interface
 * so the module and its host need share nothing else. */
#ifndef VARDELO_PICTURE_MODULE_ABI_H
#define VARDELO_PICTURE_MODULE_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the byte rows (width x height, top to bottom) to fill. */
typedef unsigned char *(*VardeloPictureAllocate)(void *context, int width, int height);
/* Decodes the picture at path (its format guessed from its content, then
 * from the suffix of name, the file's name as the user gave it) into its first channel (red for
 * colour), refusing more than maxPixels pixels; 0 on success, else non-zero with the reason in
 * message. */
typedef int (*VardeloPictureDecode)(const char *path, const char *name, long long maxPixels,
                                    VardeloPictureAllocate allocate, void *context, char *message,
                                    unsigned long messageSize);

#ifdef __cplusplus
}
inline constexpr const char *kPictureModuleName = "libvardelo_pictures.so";
inline constexpr const char *kPictureDecodeSymbol = "vardelo_picture_decode";
#endif

#endif
