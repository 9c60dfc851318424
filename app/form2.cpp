#include "form2.h"

#include "infoWindow.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

QStringList TForm2::howToLines()
{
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
    const QString skyBlue = QStringLiteral("background: #87CEEB;");
    setStyleSheet(skyBlue);

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(skyBlue);
    m_text->setPlainText(howToLines().join(QLatin1Char('\n')));
    // Centre every line, as the guide is laid out.
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_text);
    setFixedSize(400, 340);
}

void TForm2::showCentred() { infoWindow::showCentred(*this); }

QString TForm2::text() const { return m_text->toPlainText(); }
