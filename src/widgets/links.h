#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace widgets {

class MessageService;

// Opens a web address in the system's browser. When there is none to open it, the
// user is told, with the address to copy. True when the address was handed on.
bool openLink(const QUrl &url, MessageService &messages);

// The same with another opener (tests); the opener says whether it succeeded.
bool openLink(const QUrl &url, MessageService &messages,
              const std::function<bool(const QUrl &)> &opener);

// What the user reads when the address could not be opened.
QString linkFailedMessage(const QUrl &url);

} // namespace widgets
