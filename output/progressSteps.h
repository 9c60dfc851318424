// Progress of a writer as shares of a known amount of work: equal steps
// (e.g. grid rows), or records counted in blocks, about a hundred reports
// however many records there are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

class ProgressSteps {
public:
    ProgressSteps(const std::function<void(double)> &progress, std::size_t steps)
        : m_progress(progress), m_steps(double(steps))
    {}
    void step()
    {
        if (m_progress && m_steps > 0)
            m_progress(std::min(1.0, ++m_done / m_steps));
    }

private:
    const std::function<void(double)> &m_progress;
    double m_steps;
    double m_done = 0;
};

// Steps every block of records, so a list of any length gives about a
// hundred reports; extraSteps are steps besides them (e.g. a pass before
// the records), told by step(). finish() reports the last block.
class RecordProgress {
public:
    RecordProgress(const std::function<void(double)> &progress, std::size_t records,
                   std::size_t extraSteps = 0)
        : m_block(std::max<std::size_t>(1, records / 100)),
          m_steps(progress, (records + m_block - 1) / m_block + extraSteps)
    {}
    void step() { m_steps.step(); }
    void record()
    {
        if (++m_inBlock == m_block) {
            m_inBlock = 0;
            m_steps.step();
        }
    }
    void finish()
    {
        if (m_inBlock > 0)
            m_steps.step();
        m_inBlock = 0;
    }

private:
    std::size_t m_block;
    std::size_t m_inBlock = 0;
    ProgressSteps m_steps;
};
