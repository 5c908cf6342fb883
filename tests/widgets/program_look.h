#pragma once

#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QStyle>

// The program's look for the span of a test: its style, page font, fitted pop-ups
// and the skin x4. Style, font and skin are put back afterwards.
class ProgramLook
{
public:
    ProgramLook() : m_font(QApplication::font()), m_style(QApplication::style()->name())
    {
        auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
        widgets::applyAppearance(app);
        widgets::ScriptedMessageService messages;
        m_skinned = widgets::loadSkin(app, messages);
    }
    ~ProgramLook()
    {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(m_style);
        QApplication::setFont(m_font);
    }
    Q_DISABLE_COPY_MOVE(ProgramLook)

    bool skinned() const { return m_skinned; }

private:
    QFont m_font;
    QString m_style;
    bool m_skinned = false;
};
