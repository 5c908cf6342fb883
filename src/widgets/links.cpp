/*
 * Opens an address through an opener that can be replaced. When the opener reports failure, an
 * error message carrying the address is shown.
 */
#include "links.h"

#include "message_service.h"

#include <QDesktopServices>

namespace widgets {

bool openLink(const QUrl &url, MessageService &messages)
{
    return openLink(url, messages, [](const QUrl &u) { return QDesktopServices::openUrl(u); });
}

bool openLink(const QUrl &url, MessageService &messages,
              const std::function<bool(const QUrl &)> &opener)
{
    if (opener(url))
        return true;
    messages.error(linkFailedMessage(url));
    return false;
}

QString linkFailedMessage(const QUrl &url)
{
    // The address stands on a line of its own; a BoxMessageService shows it as selectable plain
    // text, so it can be copied.
    return QStringLiteral("对不起，无法打开浏览器。请复制下面的网址，在浏览器中打开：\n")
        + url.toString();
}

} // namespace widgets
