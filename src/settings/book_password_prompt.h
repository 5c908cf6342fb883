#pragma once

#include <QDialog>
#include <chrono>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {

// Wrong book passwords in a row: the first four cost nothing, from the fifth on each
// one adds a pause before the next try, twice as long each time (at most five minutes).
class WrongTryPause
{
public:
    static constexpr int FreeTries = 4;
    // Counts one more wrong try; the pause it earns (zero while tries are free).
    std::chrono::seconds recordWrong();
    void reset() { m_wrong = 0; }
    int wrongTries() const { return m_wrong; }

private:
    int m_wrong = 0;
};

// One field for a book's password (at start, or for a backup made under another
// password), with "记住账本密码" where remembering is offered. A wrong password says so
// and the field waits for the next try; after several wrong tries the window stays
// responsive while the next try waits.
class BookPasswordPrompt final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookPasswordPrompt)
public:
    // True when the password is taken (the dialog closes), false when it is wrong.
    using Check = std::function<bool(const QString &password)>;
    // Starts the pause and calls `done` when it is over; a single-shot timer unless
    // a test hands in another.
    using PauseStarter = std::function<void(std::chrono::seconds, std::function<void()> done)>;

    enum class Remember { NotOffered, Offered, Unavailable };

    BookPasswordPrompt(const QString &text, Check check, Remember remember,
                       QWidget *parent = nullptr);
    void setPauseStarter(PauseStarter starter) { m_startPause = std::move(starter); }
    QString password() const;
    bool remember() const;

    static QString wrongPasswordText();

private:
    void tryPassword();

    Check m_check;
    PauseStarter m_startPause;
    WrongTryPause m_pause;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace settings
