// Placeholder until the filters land: every entry point is inert.
#include "kestrov.h"

extern "C" {
int32_t initialize(void) { return 1; }
KestrovFilter createFilter(const char *) { return nullptr; }
int32_t setParameterImage(KestrovFilter, const char *, TFImage *) { return 0; }
int32_t setParameterInteger(KestrovFilter, const char *, int64_t) { return 0; }
int32_t setParameterFloat(KestrovFilter, const char *, float) { return 0; }
int32_t run(KestrovFilter) { return 0; }
int32_t deleteFilter(KestrovFilter) { return 0; }
}
