#include "app/workSlices.h"

#include "app/form3.h"
#include "parallel/backgroundWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <thread>

namespace {

constexpr int kSliceMs = 30;
// How often a wait looks at its work: often enough that progress moves
// smoothly, rarely enough to cost nothing.
constexpr int kPollMs = 15;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::Close: return true;
    default: return false;
    }
}

} // namespace

WorkSlices::WorkSlices(TForm3 *progress) : m_progress(progress)
{
    if (m_progress) {
        m_progress->CancelButton->show();
        connect(m_progress->CancelButton, &QPushButton::clicked, this,
                [this] { m_cancelled = true; });
    }
    qApp->installEventFilter(this);
}

WorkSlices::~WorkSlices()
{
    qApp->removeEventFilter(this);
    if (m_progress) {
        disconnect(m_progress->CancelButton, nullptr, this, nullptr);
        m_progress->CancelButton->hide();
    }
}

void WorkSlices::tick()
{
    // The first report runs the events at once: what is pending is drawn
    // before the work goes on.
    if (!m_cancelled && (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kSliceMs)) {
        // Takes events for up to 10 ms (30 / 3); restarting the timer afterwards gives the work a
        // full 30 ms before the next slice.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMs / 3);
        m_sinceEvents.restart();
    }
    if (m_cancelled)
        throw WorkCancelled();
}

void WorkSlices::waitFor(const std::function<bool()> &done, const std::function<void()> &onTurn,
                         bool stopOnCancel)
{
    const auto over = [&] { return m_failed || done() || (stopOnCancel && m_cancelled); };
    if (!over()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMs);
        // A failure in onTurn ends the wait and reaches the caller, as it
        // would have from work run here.
        std::exception_ptr failure;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            try {
                if (onTurn)
                    onTurn();
            } catch (...) {
                failure = std::current_exception();
                loop.quit();
                return;
            }
            if (over())
                loop.quit();
        });
        poll.start();
        // Input outside the progress window stays held off by the filter.
        loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    }
    rethrowFailure();
    if (onTurn)
        onTurn();
    if (stopOnCancel && m_cancelled)
        throw WorkCancelled();
}

void WorkSlices::runAside(const std::function<void(const Check &check)> &job,
                          const std::function<void()> &onTurn)
{
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<bool> abandoned{false};
    const Check check = [this, here, &abandoned] {
        // Where no thread could be started the job runs here: it turns the
        // event loop itself then, as before.
        if (std::this_thread::get_id() == here)
            tick();
        else if (m_cancelled || m_failed || abandoned)
            throw WorkCancelled();
    };
    std::atomic<bool> ended{false};
    parallel::BackgroundWorker worker;
    worker.start([&] {
        struct MarkEnd {
            std::atomic<bool> &ended;
            ~MarkEnd() { ended = true; }
        } mark{ended};
        job(check);
    });
    // A cancelled job still runs to its next check: the waits last until
    // then, so nothing it uses goes away under it.
    const auto untilEnded = [&] { return ended.load(); };
    try {
        waitFor(untilEnded, onTurn, false);
    } catch (...) {
        // The job may be waiting on this thread for a report: turn on.
        abandoned = true;
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        try {
            worker.finish();
        } catch (...) {
        }
        throw;
    }
    try {
        worker.finish();
    } catch (const WorkCancelled &) {
    }
    rethrowFailure();
    if (m_cancelled)
        throw WorkCancelled();
}

void WorkSlices::waitForShowing(const std::function<bool()> &done)
{
    try {
        waitFor(done);
    } catch (const WorkCancelled &) {
    }
}

void WorkSlices::post(std::function<void()> report)
{
    QMetaObject::invokeMethod(
        this,
        [this, report = std::move(report)] {
            if (m_failed)
                return;
            try {
                report();
            } catch (...) {
                m_failure = std::current_exception();
                m_failed = true;
            }
        },
        Qt::QueuedConnection);
}

void WorkSlices::rethrowFailure()
{
    if (!m_failure)
        return;
    const std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    std::rethrow_exception(failure);
}

bool WorkSlices::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type()))
        return false;
    // Window-system windows pass; the widget the event reaches decides.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // True drops the event; without a progress window that happens to user input for every widget.
    return !(m_progress && (widget == m_progress || m_progress->isAncestorOf(widget)));
}
