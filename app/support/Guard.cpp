#include "Guard.h"

#include <QString>
#include <stdexcept>

#include "Dialogs.h"

void ReportFailure(const std::exception_ptr& failure) noexcept {
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        Dialogs().ShowError(message);
    } catch (...) {
        // Nothing is left to tell the user with; the handler has ended either way.
    }
}
