/*
 * Redraws one terminal line in place: start() resets the bar, update() moves it and finish() wipes
 * it.
 */
#include "cli/progressBar.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar() : m_enabled(::isatty(STDERR_FILENO) == 1) {}

void ProgressBar::start(const std::string &label)
{
    m_label = label;
    // No percentage equals -1, so the update below draws even if the last bar stopped at 0.
    m_shown = -1;
    update(0);
}

void ProgressBar::update(double fraction)
{
    if (!m_enabled)
        return;
    const int percent = fraction <= 0 ? 0 : fraction >= 1 ? 100 : int(fraction * 100);
    if (percent == m_shown)
        return;
    m_shown = percent;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    // At 50% filled is 15: the precision prints 15 hashes and the width pads the empty string to
    // 15 spaces.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %s", filled, "##############################",
                 kWidth - filled, "", percent, m_label.c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::finish()
{
    if (!m_drawn)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_drawn = false;
}
