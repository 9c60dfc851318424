// Program start: the windows in their creation order, the main one first.
#pragma once

#include "filters/kestrovApi.h"

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class QString;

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

// Opens the depth map named on the command line as soon as the event loop
// runs, as the open dialog's choice would be: an error is shown by the
// application's error display and the program goes on.
void openAtStart(TForm4 &window, const QString &path);
