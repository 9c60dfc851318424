#include "app/form3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

TForm3::TForm3(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form3"));
    setFixedSize(342, 70);
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);

    auto *process = new QLabel(QStringLiteral("Process:"), this);
    process->setGeometry(8, 6, 60, 16);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(68, 6, 268, 16);
    auto *progress = new QLabel(QStringLiteral("Process Progress:"), this);
    progress->setGeometry(8, 26, 200, 16);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(262, 23, 72, 19);
    CancelButton->hide();

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(8, 44, 326, 20);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(true);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Gauge1->setAlignment(Qt::AlignCenter);
    // cream background, navy fill, flat
    Gauge1->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgb(255, 251, 240); border: 1px solid gray; color: black; }"
        "QProgressBar::chunk { background: rgb(0, 0, 128); }"));
}

void TForm3::setProgressNow(int percent)
{
    if (Gauge1->value() == percent)
        return;
    // A new percentage changes the bar's text, and for that the bar repaints
    // itself at once; a second repaint here would only double the cost.
    Gauge1->setValue(percent);
}

void TForm3::start(const QString &process, QWidget *over)
{
    Gauge1->setValue(0);
    Label3->setText(process);
    if (over) {
        const QRect frame = over->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // The window system maps a shown window asynchronously; until it is
    // exposed, repaints reach nothing. Wait for that briefly, leaving user
    // input queued as the command blocks it anyway.
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
}

ProgressShown::ProgressShown(TForm3 *window, const QString &process, QWidget *over)
    : m_window(window)
{
    if (m_window)
        m_window->start(process, over);
}

ProgressShown::~ProgressShown() { finish(); }

void ProgressShown::setProgressNow(int percent)
{
    if (m_window)
        m_window->setProgressNow(percent);
}

void ProgressShown::finish()
{
    if (!m_window)
        return;
    m_window->hide();
    m_window = nullptr;
}
