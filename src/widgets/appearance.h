#pragma once

#include <QFont>

class QApplication;

namespace widgets {

// Maps the faces the pages ask for ("宋体", "黑体", "MS Sans Serif", "Arial",
// "Arial Black") to fonts installed from the distribution, so text renders the
// same on every machine.
void installFontSubstitutions();

// The page font: "宋体", 12 pixels, hinted so that Chinese text stays crisp.
QFont pageFont();

// Qt's own texts (file and print dialogs, the edit menu of text boxes, standard
// buttons) in Chinese like the rest of the program. False when Qt's translations
// are not installed: those texts then stay English.
bool installQtTranslations(QApplication &app);

// The program's base look: the Chinese locale, Fusion style, the font substitutions, Qt's Chinese
// texts, the page font for every widget and pop-ups that fit their text. The skin, when it loads,
// goes on top.
void applyAppearance(QApplication &app);

} // namespace widgets
