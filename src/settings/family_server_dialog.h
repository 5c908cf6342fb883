#pragma once

#include "store/server_profile.h"
#include "widgets/page_context.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace settings {

// 家庭共享: where the family server is, a test of the connection, the upload of this
// computer's book into an empty server database, joining a book already there, and
// going back to the local file. A change of book takes effect at the next start.
class FamilyServerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FamilyServerDialog)
public:
    FamilyServerDialog(const widgets::PageContext &context, store::ServerProfiles &profiles,
                       QWidget *parent = nullptr);

    // The profile the fields describe.
    store::ServerProfile profile() const;

private:
    void testConnection();
    void uploadBook();
    void joinBook();
    void disconnect();
    // The fields, checked; empty when they are not enough to reach a server.
    QString missingField() const;
    // Saves the fields as the current profile and offers to end the program.
    bool makeCurrent();
    void offerRestart(const QString &what);
    void showCurrent();

    widgets::PageContext m_context;
    store::ServerProfiles &m_profiles;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_current = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_disconnect = nullptr;
};

} // namespace settings
