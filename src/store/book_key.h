#pragma once

#include <QString>
#include <QStringList>

namespace store {

// A book without its own password opens with the default key of the settings file;
// a book with its own password is keyed with that password, which is never stored in
// the book or a plain file. A book has its own password exactly when the default key
// does not open it.

// Whether `key` opens the book at `path` (read-only, nothing changed). False when the
// engine says that the key is wrong; any other failure throws StoreError.
bool keyOpens(const QString &path, const QString &key);

// A line typed on the terminal with echo off (the prompt on stderr); the echo comes back
// however it ends.
QString readHiddenLine(const QString &prompt);

// A password for a book must be something: an empty key would leave the book plain.
// The book's own password may not be the default key, or the book would not ask for it.
// Empty when `password` may be used, else why not, in the user's words.
QString passwordProblem(const QString &password, const QString &defaultKey);

// The book password of a command-line tool, read from the file named by
// `--password-file FILE` (its first line), never from the command line. The option and
// its value are taken out of `arguments`; empty when none was given. Throws StoreError
// (Usage) when the option has no value.
QString takePasswordFileOption(QStringList &arguments);

// The key a tool opens `path` with: the default key when it opens the book, else the
// password from `passwordFile` when one is named, else one typed on the terminal without
// echo when stdin is a terminal. Throws StoreError (WrongPassword) when none of these
// gives a key that opens the book, saying what to do.
QString toolBookKey(const QString &path, const QString &defaultKey, const QString &passwordFile);

// What a wrong book password says.
QString wrongBookPasswordMessage();

} // namespace store
