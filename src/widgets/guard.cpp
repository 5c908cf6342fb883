/*
 * Turns a captured exception into a text and details for the general error display.
 * reportException shows that result and catches anything the display throws, so no exception
 * leaves it.
 */
#include "guard.h"

#include "engine_refusal.h"

#include "store/store_error.h"

#include <QDebug>

namespace widgets {

ErrorReport describeError(std::exception_ptr error)
{
    const QString unknown = QStringLiteral("发生了未知错误。");
    try {
        // A null exception_ptr is not rethrown; control falls through to the unknown-error text.
        if (error)
            std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        // Only statement errors are checked for a known refusal. When refusalText recognises the
        // message, its words become the text and the engine's message becomes the details.
        if (e.kind() == store::StoreError::Kind::Statement) {
            if (const QString words = refusalText(e.message()); !words.isEmpty())
                return {words, e.message()};
        }
        return {e.message(), e.details()};
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        // An exception with an empty what() is shown with the unknown-error text.
        return {text.isEmpty() ? unknown : text, {}};
    } catch (...) {
    }
    return {unknown, {}};
}

QString errorText(std::exception_ptr error)
{
    return describeError(error).text;
}

void reportException(MessageService &messages, std::exception_ptr error) noexcept
{
    try {
        // describeError and generalError both run inside the try, so a failure in either one
        // reaches the catch below.
        const ErrorReport report = describeError(error);
        messages.generalError(report.text, report.details);
    } catch (...) {
        // The display itself failed; there is nobody left to tell but the console.
        qWarning("pelora: an error could not be shown");
    }
}

} // namespace widgets
