// The progress window shown while a depth map is converted: borderless,
// on top, centred on the main window.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    QLabel *Label3;       // the process
    QProgressBar *Gauge1; // 0 to 100, shown as a percentage
    // Shown for work that can be cancelled (workSlices.h), hidden otherwise.
    QPushButton *CancelButton;

    // Sets the gauge and repaints it at once, but only when the shown value
    // changes, so a per-row report costs nothing on most rows.
    void setProgressNow(int percent);
    // Resets the gauge, names the process, shows the window centred on
    // `over` (when given) and paints it at once.
    void start(const QString &process, QWidget *over);
};

// Keeps the progress window up for one command and hides it however the
// command ends, also by an exception.
class ProgressShown {
public:
    ProgressShown(TForm3 *window, const QString &process, QWidget *over);
    ~ProgressShown();
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;

    void setProgressNow(int percent);
    // Hides the window now, before the guard goes.
    void finish();

private:
    TForm3 *m_window;
};
