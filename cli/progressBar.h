// A one-line progress bar on standard error, drawn only when it is a
// terminal and only when the shown percentage changes.
#pragma once

#include <string>

class ProgressBar {
public:
    ProgressBar();
    ~ProgressBar() { finish(); }
    void start(const std::string &label);
    void update(double fraction);
    // Clears the bar's line.
    void finish();

private:
    bool m_enabled;
    bool m_drawn = false;
    int m_shown = -1;
    std::string m_label;
};
