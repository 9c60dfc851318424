#include "app/workSlices.h"

#include "app/form3.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace {

constexpr int kSliceMs = 30;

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
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMs / 3);
        m_sinceEvents.restart();
    }
    if (m_cancelled)
        throw WorkCancelled();
}

bool WorkSlices::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type()))
        return false;
    // Window-system windows pass; the widget the event reaches decides.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    return !(m_progress && (widget == m_progress || m_progress->isAncestorOf(widget)));
}
