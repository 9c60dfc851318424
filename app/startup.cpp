/*
 * Builds the four windows and queues the opening of a start-up file.
 */
#include "app/startup.h"

#include "app/form1.h"
#include "app/form2.h"
#include "app/form3.h"
#include "app/form4.h"

#include <QTimer>

// Defined here because destroying the unique_ptr members needs the complete form types, which the
// header only declares.
VardeloWindows::VardeloWindows() = default;
VardeloWindows::VardeloWindows(VardeloWindows &&) noexcept = default;
VardeloWindows::~VardeloWindows() = default;

VardeloWindows createWindows(const KestrovApi &kestrov)
{
    VardeloWindows windows;
    windows.main = std::make_unique<TForm4>(kestrov);
    // Members are destroyed in reverse order, so these three go before the main window.
    windows.about = std::make_unique<TForm1>(windows.main.get());
    windows.howTo = std::make_unique<TForm2>(windows.main.get());
    windows.progress = std::make_unique<TForm3>(windows.main.get());
    windows.main->setSecondaryWindows(windows.about.get(), windows.howTo.get(),
                                      windows.progress.get());
    return windows;
}

void openAtStart(TForm4 &window, const QString &path)
{
    // The path is copied, since the lambda outlives this call.
    QTimer::singleShot(0, &window, [&window, path] { window.openDepthMap(path); });
}
