/*
 * Builds the widgets that the book-password dialogs share. One is a remember box that is disabled
 * when no secret store is available. The other is a hidden red note label: showNote fills it,
 * shows it and resizes its window around it.
 */
#include "password_form.h"

#include "password_keeper.h"

#include <QCheckBox>
#include <QLabel>
#include <QString>

using namespace Qt::StringLiterals;

namespace settings {

QCheckBox *makeRememberBox(QWidget *parent, bool available)
{
    auto *box = new QCheckBox(u"记住账本密码"_s, parent);
    box->setObjectName(u"c_rememberBookPassword"_s);
    if (!available) {
        box->setEnabled(false);
        box->setToolTip(noSecretStoreNote());
    }
    return box;
}

QLabel *makeNoteLabel(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(u"l_bookPasswordNote"_s);
    note->setStyleSheet(u"color: #a03020;"_s);
    note->setWordWrap(true);
    note->setVisible(false);
    return note;
}

void showNote(QLabel *note, const QString &text)
{
    note->setText(text);
    note->setVisible(true);
    note->window()->adjustSize();
}

} // namespace settings
