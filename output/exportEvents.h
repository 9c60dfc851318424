// What a file export reports while it runs.
#pragma once

#include <functional>

struct ExportEvents {
    // The output file was created; the bytes follow.
    std::function<void()> created;
    // Share of the work done, 0 to 1, at most once per grid row.
    std::function<void(double)> progress;
};
