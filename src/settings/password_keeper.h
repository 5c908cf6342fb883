#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace settings {

// Where a book password the user asked to remember is kept: the desktop's secret store,
// never a plain file. Every call returns within a few seconds, also when no secret
// service runs or it does not answer.
class PasswordKeeper
{
public:
    virtual ~PasswordKeeper() = default;
    // Whether a secret store answers; false when there is none to keep passwords in.
    virtual bool available() = 0;
    // The remembered password of the book at `bookPath`, if there is one.
    virtual std::optional<QString> find(const QString &bookPath) = 0;
    // Remembers the password; empty when done, else why not, in the user's words.
    virtual QString save(const QString &bookPath, const QString &password) = 0;
    virtual void forget(const QString &bookPath) = 0;
};

// The desktop's secret store through libsecret.
std::unique_ptr<PasswordKeeper> desktopPasswordKeeper();

// What a keeper says when no secret store answers.
QString noSecretStoreNote();

} // namespace settings
