/*
 * Shows a short usage guide as one centred label in a fixed-size window. howToLines is the only
 * source of the text: the constructor joins its lines with newlines, and text returns the joined
 * string from the label.
 */
#include "app/form2.h"

#include "app/infoWindow.h"

#include <QLabel>
#include <QVBoxLayout>

QStringList TForm2::howToLines()
{
    // The line breaks are part of the layout, as the label does not wrap; the empty strings become
    // blank lines. A longer guide must still fit the fixed 400 by 340 window.
    return {
        QStringLiteral("How to use this software:"),
        QString(),
        QStringLiteral("Using the 'Open BMP file' option from the top menu you can"),
        QStringLiteral("load a bitmap image that contains a greyscale depth map"),
        QString(),
        QStringLiteral("Once the bitmap is loaded you can convert it to a"),
        QStringLiteral("triangulated 3D mesh in either OBJ or STL (ASCII or Binary)"),
        QStringLiteral("format. This can be done by selecting any of the three"),
        QStringLiteral("options available under the 'Convert to..' option from "),
        QStringLiteral("the top menu."),
        QString(),
        QStringLiteral("The file will be stored at the same path with the same"),
        QStringLiteral("filename. You can monitor the conversion on the status bar "),
        QStringLiteral("of"),
        QStringLiteral("the main window."),
        QString(),
        QStringLiteral("Report errors on the project's issue tracker."),
        QString(),
        QString(),
    };
}

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    infoWindow::setUp(*this, "How to use this software");
    setStyleSheet(QStringLiteral("background: #87CEEB;")); // sky blue

    // A label centres each line, as the guide is laid out.
    m_text = new QLabel(this);
    // Plain text is set explicitly, because the label would otherwise guess the format from the
    // content, and rich text would swallow the newlines.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setText(howToLines().join(QLatin1Char('\n')));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_text);
    setFixedSize(400, 340);
}

void TForm2::showCentred() { infoWindow::showCentred(*this); }

QString TForm2::text() const { return m_text->text(); }
