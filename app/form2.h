// The How-to window: a short guide to converting a depth map.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    void showCentred();
    QString text() const;

    static QStringList howToLines();

private:
    QLabel *m_text;
};
