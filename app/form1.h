// The About window: the program's name, credit, terms of use and disclaimer.
#pragma once

#include <QWidget>

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    // Shows the window centred on its parent; showing it again keeps one window.
    void showCentred();
};
