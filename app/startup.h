// Program start: the windows in their creation order, the main one first.
#pragma once

#include "kestrovApi.h"

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;

struct VardeloWindows {
    std::unique_ptr<TForm4> main;
    std::unique_ptr<TForm1> about;
    std::unique_ptr<TForm2> howTo;
    std::unique_ptr<TForm3> progress;
    VardeloWindows();
    VardeloWindows(VardeloWindows &&) noexcept;
    ~VardeloWindows();
};

// Creates the main window (which runs its start-up), then the About, How-to
// and progress windows, all hidden.
VardeloWindows createWindows(const KestrovApi &kestrov = linkedKestrov());
