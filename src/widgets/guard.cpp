#include "guard.h"

#include "store/store_error.h"

#include <QDebug>

namespace widgets {

QString errorText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        return e.message();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("发生了未知错误。") : text;
    } catch (...) {
    }
    return QStringLiteral("发生了未知错误。");
}

void reportException(MessageService &messages, std::exception_ptr error) noexcept
{
    try {
        messages.generalError(errorText(error));
    } catch (...) {
        // The display itself failed; there is nobody left to tell but the console.
        qWarning("pelora: an error could not be shown");
    }
}

} // namespace widgets
