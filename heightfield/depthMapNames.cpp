#include "heightfield/depthMapNames.h"

std::vector<std::string> depthMapPatterns()
{
    // In step with the readers of depthMapReader.cpp: PNG, TIFF, JPEG, BMP,
    // Netpbm, PFM, then what the picture module decodes.
    return {"*.png", "*.tif", "*.tiff", "*.jpg", "*.jpeg", "*.bmp", "*.pgm",
            "*.ppm", "*.pbm", "*.pfm",  "*.gif", "*.webp", "*.tga"};
}
