#pragma once

#include "book_password_prompt.h"

class QWidget;

namespace store {
class DataModule;
}
namespace widgets {
class MessageService;
}

namespace settings {

class PasswordKeeper;

// A book with its own password (the default key did not open it) is opened with the
// password remembered in the desktop's secret store, else with one the user types,
// before the member login. False when the user gives up; true when the book opened or
// failed for another reason, which the data module's startup error says.
bool unlockBook(store::DataModule &data, widgets::MessageService &messages);
bool unlockBook(store::DataModule &data, widgets::MessageService &messages, PasswordKeeper &keeper,
                const BookPasswordPrompt::PauseStarter &pause = {});

// Gives the book file and its lock the owner-only mode when group or others may read
// them; the note for the status area, empty when nothing had to change.
QString tightenBookFiles(const QString &databasePath);

} // namespace settings
