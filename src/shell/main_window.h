#pragma once

#include "pages.h"
#include "start_page.h"
#include "store/app_settings.h"
#include "store/connection.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QSocketNotifier;
class QTimer;
class QUrl;

namespace store {
class Clock;
class Query;
class DataModule;
} // namespace store
namespace widgets {
class MessageService;
}

namespace shell {

class ClickLabel;
struct NavEntry;

// The frame of the program: caption strip, top bar, navigation bar, footer clock
// and the content panel PnlShow in which one page at a time is shown.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    struct Services
    {
        store::DataModule &data;
        widgets::MessageService &messages;
        const store::Clock &clock;
        store::AppSettings settings;
        // Opens a web address; the system's browser unless a test hands in another.
        std::function<void(const QUrl &)> openUrl;
        // Runs the login; true after a successful login. The real dialog unless replaced.
        std::function<bool()> login;
        // Makes pages; the program's own pages unless a test hands in others.
        std::function<QWidget *(PageId, const PageContext &, QWidget *)> createPage;
        // The skin bundle file; the one next to the program unless a test names another.
        QString skinBundle;
    };

    explicit MainWindow(Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // A click on a navigation entry, by its control name ("Label9", ...).
    void navigate(const QString &control);
    // The first page, chosen by the start-page code.
    void hostStartPage();
    // Recomputes the account totals unless the book cannot have changed since this
    // window's last rebuild on the same connection.
    void rebuildAccountTotals();

    QWidget *currentPage() const { return m_page; }
    std::optional<PageId> currentPageId() const { return m_pageId; }
    // The content panel (PnlShow) that holds the page.
    QWidget *contentPanel() const { return m_contentPanel; }
    QString clockText() const;
    // The short text of the footer's status area (empty when there is none).
    QString statusText() const;
    void showStatus(const QString &text);

    // The status text while others' changes wait for this page's edits to be saved.
    static QString refreshWaitsText();
    // The status text while the family server cannot be reached.
    static QString serverLostText();

    // Whether the program may end now: the page's unsaved edits, if it holds any, are
    // saved or discarded as the user says; false when the user stays.
    bool mayEnd();

    // Tells on a worker thread whether a lost family server answers again; the book's
    // own probe unless a test hands in another.
    void setServerProbe(std::function<bool()> probe) { m_serverProbe = std::move(probe); }

Q_SIGNALS:
    // Asked to end the program (close control, failed or abandoned login).
    void terminateRequested();
    // The account totals were recomputed (not sent when the rebuild was spared).
    void accountTotalsRebuilt();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeStatus();
    void buildCaptionStrip();
    void buildTopBar();
    void buildMiddle();
    void buildFooter();
    ClickLabel *addEntry(QWidget *bar, const NavEntry &entry);
    enum class Hosting { Hosted, Failed, NotBuilt };
    Hosting hostPage(PageId page);
    // What a page or a dialog over one receives; throws when the book is not open.
    PageContext pageContext() const;
    void highlight(const NavEntry &entry);
    // After the first show: the day's backup, the login, then the start page.
    void startSession();
    void startAutoBackup();
    void startRepeatingEntries();
    void refreshClock();
    void openVendorPage(const QString &path);
    void loadSkin();
    // A server book: other members' changes show on the page within a second.
    void watchChangeNotices();
    void takeChangeNotices();
    void watchAgain();
    // The server book's connection was found lost: said on the status line, and a
    // worker asks every 2 s whether the server answers again.
    void serverLost();
    void probeAnswered(bool answers, const std::weak_ptr<const void> &book);
    void refreshForOthers();
    void makeRefreshTimer();
    void reloadAfterConflict();
    bool pageHoldsEdits() const;

    class FrameServices;

    Services m_services;
    std::unique_ptr<FrameServices> m_frameServices; // what pages may ask of the frame
    store::Query *m_totalsQuery
        = nullptr; // the totals rebuild runs through it; a child of the frame
    // Where the book stood when the totals were last rebuilt through m_totalsQuery;
    // empty when they are to be rebuilt whatever the book says.
    std::optional<store::Connection::ChangeMark> m_totalsMark;
    QWidget *m_captionPicture = nullptr; // dragging it moves the window
    QWidget *m_contentPanel = nullptr;
    QWidget *m_leftBar = nullptr;
    QLabel *m_clockLabel = nullptr;
    QLabel *m_footerLine = nullptr;
    QLabel *m_statusLabel = nullptr;
    qint64 m_memberId = 1; // who logged in; member 1 until a login says otherwise
    QTimer *m_clockTimer = nullptr;
    QPointer<QWidget> m_page;
    std::optional<PageId> m_pageId;
    QPoint m_dragStart;
    bool m_shown = false;
    bool m_ending = false; // the program ends itself (a restore, a wipe): nothing to ask
    QSocketNotifier *m_notices = nullptr; // the server book's change notices
    QTimer *m_refreshTimer = nullptr;     // the page shown again after others' changes
    bool m_othersChanged = false;         // changes of others not shown on the page yet
    bool m_reloadAfterConflict = false;   // a save was refused over another's change
    std::function<bool()> m_serverProbe;  // replaces the book's own (tests)
    bool m_probing = false;               // a worker asks whether the lost server answers
    QTimer *m_retryTimer = nullptr;       // the next probe of a lost server
    bool m_closed = false;                // no more retries: the window was closed
};

} // namespace shell
