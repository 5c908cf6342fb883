#include "application.h"

#include "widgets/guard.h"
#include "widgets/message_service.h"

namespace shell {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pelora"));
    setApplicationDisplayName(QStringLiteral("Pelora家庭记账本软件"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (m_messages)
            widgets::reportException(*m_messages, std::current_exception());
        return false;
    }
}

} // namespace shell
