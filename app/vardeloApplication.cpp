/*
 * Catches exceptions that leave event handlers and passes their text to a replaceable reporter, by
 * default a message box.
 */
#include "app/vardeloApplication.h"

#include <QMessageBox>

#include <exception>
#include <new>

VardeloApplication::VardeloApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VardeloApplication::notify(QObject *receiver, QEvent *event)
{
    // A handler's error ends its command here; the event loop goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so its handler has to come first.
        reportError(QStringLiteral("Not enough memory to complete the command"));
    } catch (const std::exception &error) {
        reportError(QString::fromStdString(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Unexpected error"));
    }
    return false;
}

std::function<void(const QString &)> &VardeloApplication::errorReporter()
{
    // Made on first use and returned by reference, so assigning to it changes where later errors
    // go.
    static std::function<void(const QString &)> reporter = [](const QString &message) {
        QMessageBox::critical(activeWindow(), applicationName(), message);
    };
    return reporter;
}

void VardeloApplication::reportError(const QString &message) { errorReporter()(message); }
