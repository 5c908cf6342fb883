#pragma once

class QCheckBox;
class QLabel;
class QString;
class QWidget;

namespace settings {

// Pieces the book password's dialogs share.

// "记住账本密码", disabled with a tooltip saying why when no secret store runs.
QCheckBox *makeRememberBox(QWidget *parent, bool available);
// The hidden line under the fields that says what is wrong.
QLabel *makeNoteLabel(QWidget *parent);
// Shows the note and lets its window grow to the wrapped text.
void showNote(QLabel *note, const QString &text);

} // namespace settings
