// The file names of depth maps readDepthMap reads, for file dialogs: the
// opener goes by content, so these only help people find their files.
#pragma once

#include <string>
#include <vector>

// "*.bmp", "*.png", ...: one pattern per extension, in the opener's order.
std::vector<std::string> depthMapPatterns();
