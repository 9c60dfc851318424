// The application object: the one place where an error that leaves a
// handler is shown, after which the program goes on.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

class VardeloApplication : public QApplication {
public:
    VardeloApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error message; a message box unless replaced (tests read it).
    static std::function<void(const QString &)> &errorReporter();
    static void reportError(const QString &message);
};
