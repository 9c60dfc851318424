// Long work on the GUI thread that stays responsive: its progress reports
// let the event loop run in short slices, so the windows repaint and the
// progress window's Cancel button is heard, while other input is held off.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <stdexcept>

class TForm3;

// What a progress report throws once the user has pressed Cancel; the
// handler catches it and reports the cancel on the status line.
struct WorkCancelled : std::runtime_error {
    WorkCancelled() : std::runtime_error("cancelled") {}
};

class WorkSlices : public QObject {
public:
    // Shows progress's Cancel button (progress already started) while the
    // slices live.
    explicit WorkSlices(TForm3 *progress);
    ~WorkSlices() override;
    WorkSlices(const WorkSlices &) = delete;
    WorkSlices &operator=(const WorkSlices &) = delete;

    // Called from the work's progress: runs pending events at most every
    // few tens of milliseconds; throws WorkCancelled once Cancel was pressed.
    void tick();
    bool cancelled() const { return m_cancelled; }

    // Throws WorkCancelled once Cancel was pressed; on this thread it runs
    // pending events first, as tick does. Any thread may call it.
    using Check = std::function<void()>;
    // Runs job on a thread of its own while the event loop turns here,
    // calling onTurn every few tens of milliseconds (for progress). The job
    // calls the check it is given between steps. Returns once the job ended;
    // rethrows its failure, and throws WorkCancelled if Cancel was pressed
    // before it ended, even where the job finished.
    void runAside(const std::function<void(const Check &check)> &job,
                  const std::function<void()> &onTurn = {});
    // Turns the event loop until done() holds, calling onTurn each turn;
    // Cancel throws WorkCancelled at once where stopOnCancel.
    void waitFor(const std::function<bool()> &done, const std::function<void()> &onTurn = {},
                 bool stopOnCancel = true);
    // Turns the event loop until done() holds, for a result already in
    // place to reach the screen: Cancel, with nothing left to undo, only
    // ends the wait.
    void waitForShowing(const std::function<bool()> &done);
    // From any thread: runs report on this one at its next turn, in order.
    // A failure in it stops the work at its next check and reaches the
    // caller of runAside or waitFor; reports left when the slices go are dropped.
    void post(std::function<void()> report);

protected:
    // Drops user input aimed anywhere but the progress window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm3 *m_progress;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_failure; // this thread's
    void rethrowFailure();
    QElapsedTimer m_sinceEvents;
};
