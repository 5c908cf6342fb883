#include "main_window.h"

#include "accounts/account_totals.h"
#include "artwork.h"
#include "billimport/import_dialog.h"
#include "clock_text.h"
#include "ledger/entry_page.h"
#include "login_dialog.h"
#include "navigation.h"
#include "pages.h"
#include "picture_button.h"
#include "schedule/due_watcher.h"
#include "schedule/schedule_services.h"
#include "settings/auto_backup.h"
#include "settings/book_unlock.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/query.h"
#include "trash/trash_dialog.h"
#include "trash/trash_store.h"
#include "widgets/guard.h"
#include "widgets/links.h"
#include "widgets/message_service.h"
#include "widgets/pending_edits.h"
#include "widgets/skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

namespace shell {
namespace {

constexpr int WindowWidth = 966;
constexpr int WindowHeight = 632;
constexpr int CaptionHeight = 39;
constexpr int TopBarHeight = 74;
constexpr int FooterHeight = 33;
constexpr int MiddleHeight = WindowHeight - CaptionHeight - TopBarHeight - FooterHeight;
constexpr int LeftBarWidth = 190;

QFont pageFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    return f;
}

} // namespace

// The frame's side of the page context.
class MainWindow::FrameServices final : public widgets::ShellServices
{
public:
    explicit FrameServices(MainWindow &frame) : m_frame(frame) { }
    QString startPageCode() const override { return m_frame.m_services.data.startPageCode(); }
    void setStartPageCode(const QString &code) override
    {
        m_frame.m_services.data.setStartPageCode(code);
    }
    store::AppSettings settings() const override
    {
        store::AppSettings values = m_frame.m_services.settings;
        // The book's own password, when it has one: its copies are keyed with it.
        if (m_frame.m_services.data.key() != values.databasePassword)
            values.bookPassword = m_frame.m_services.data.key();
        return values;
    }
    qint64 memberId() const override { return m_frame.m_memberId; }
    void closeDatabase() override
    {
        // No notices are read from a connection that is gone.
        delete m_frame.m_notices;
        m_frame.m_notices = nullptr;
        // The totals query goes with the connection it works on.
        delete m_frame.m_totalsQuery;
        m_frame.m_totalsQuery = nullptr;
        m_frame.m_totalsMark.reset();
        m_frame.m_services.data.closeConnection();
    }
    void endProgram() override
    {
        m_frame.m_ending = true;
        Q_EMIT m_frame.terminateRequested();
    }
    void showStatus(const QString &text) override { m_frame.showStatus(text); }
    void rebuildAccountTotals() override { m_frame.rebuildAccountTotals(); }
    void openBillImport(QWidget *parent) override
    {
        billimport::BillImportDialog dialog(m_frame.pageContext(), parent);
        dialog.exec();
    }
    bool openTrash(QWidget *parent) override
    {
        trash::TrashDialog dialog(m_frame.pageContext(), parent);
        dialog.exec();
        return dialog.restoredAny();
    }
    bool makeRepeatingEntry(const widgets::EntryDraft &draft, QWidget *parent) override
    {
        return schedule::makeRepeatingEntry(m_frame.pageContext(), draft, parent);
    }
    void openRepeatingEntries(store::EntryClass entryClass, QWidget *parent) override
    {
        schedule::openRepeatingEntries(m_frame.pageContext(), entryClass, parent);
    }
    QWidget *createReminderStrip(QWidget *parent) override
    {
        return schedule::createReminderStrip(m_frame.pageContext(), parent);
    }
    void planLoanRepayments(const widgets::LoanPlan &plan, QWidget *parent) override
    {
        schedule::planLoanRepayments(m_frame.pageContext(), plan, parent);
    }
    // The page that asks (the desktop's reminder strip) is replaced: the switch waits
    // until its click has returned.
    void openEntryDraft(const widgets::EntryDraft &draft, std::function<void()> whenSaved) override
    {
        QTimer::singleShot(0, &m_frame, [this, draft, whenSaved = std::move(whenSaved)] {
            widgets::runGuarded(m_frame.m_services.messages, [&] {
                m_frame.navigate(QString::fromLatin1(
                    draft.entryClass == store::EntryClass::Income ? "Label10" : "Label9"));
                if (auto *page = qobject_cast<ledger::EntryPage *>(m_frame.m_page.data()))
                    page->fillDraft(draft, whenSaved);
            });
        });
    }

private:
    MainWindow &m_frame;
};

MainWindow::MainWindow(Services services, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
    , m_services(std::move(services))
    , m_frameServices(std::make_unique<FrameServices>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelora家庭记账本"));
    setFixedSize(WindowWidth, WindowHeight);
    setFont(pageFont());
    if (!m_services.openUrl)
        m_services.openUrl
            = [this](const QUrl &url) { widgets::openLink(url, m_services.messages); };
    if (!m_services.createPage)
        m_services.createPage = createPage;
    if (m_services.skinBundle.isEmpty())
        m_services.skinBundle = widgets::skinBundlePath();

    buildCaptionStrip();
    buildTopBar();
    buildMiddle();
    buildFooter();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer1"));
    m_clockTimer->setInterval(1000);
    widgets::connectGuarded(m_clockTimer, &QTimer::timeout, this, m_services.messages,
                            [this] { refreshClock(); });
    m_clockTimer->start();
    refreshClock();

    loadSkin();
    if (widgets::runGuarded(m_services.messages, [this] { rebuildAccountTotals(); }))
        m_footerLine->setVisible(true);

    // Logging out of the desktop asks about unsaved edits as closing does; 取消 keeps
    // the session.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            if (m_ending || !manager.allowsInteraction())
                return;
            const bool goOn = mayEnd();
            manager.release();
            if (!goOn)
                manager.cancel();
        });
    }
}

MainWindow::~MainWindow()
{
    // The book may outlive the window: it tells no window that is gone.
    if (m_services.data.isConnected())
        m_services.data.connection().setLostListener({});
}

void MainWindow::buildCaptionStrip()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, WindowWidth, CaptionHeight);
    m_captionPicture = new PaintedPanel(artwork::captionStrip, panel);
    m_captionPicture->setObjectName(QStringLiteral("Image1"));
    m_captionPicture->setGeometry(panel->rect());
    m_captionPicture->installEventFilter(this);

    auto *close = new ClickLabel(QStringLiteral("✕"), panel);
    close->setObjectName(QStringLiteral("Label1"));
    close->setGeometry(912, 0, 49, 17);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAlignment(Qt::AlignCenter);
    close->setTextColor(Qt::white);
    auto *minimise = new ClickLabel(QStringLiteral("—"), panel);
    minimise->setObjectName(QStringLiteral("Label2"));
    minimise->setGeometry(880, 0, 32, 21);
    minimise->setToolTip(QStringLiteral("最小化"));
    minimise->setAlignment(Qt::AlignCenter);
    minimise->setTextColor(Qt::white);
    widgets::connectGuarded(close, &QAbstractButton::clicked, this, m_services.messages, [this] {
        if (mayEnd())
            Q_EMIT terminateRequested();
    });
    connect(minimise, &QAbstractButton::clicked, this, [this] { showMinimized(); });
}

void MainWindow::buildTopBar()
{
    auto *bar = new PaintedPanel(artwork::topBar, this);
    bar->setObjectName(QStringLiteral("Panel2"));
    bar->setGeometry(0, CaptionHeight, WindowWidth, TopBarHeight);
    for (const NavEntry &entry : navigationEntries()) {
        if (entry.bar == NavEntry::Bar::Top)
            addEntry(bar, entry);
    }
    for (const WebLink &link : webLinks()) {
        if (link.bar != NavEntry::Bar::Top)
            continue;
        auto *label = new ClickLabel(QString::fromUtf16(link.caption), bar);
        label->setObjectName(QString::fromLatin1(link.control));
        label->setTextColor(QColor(0x2b, 0x5f, 0x8c));
        label->setGeometry(link.position, 48, label->sizeHint().width(), 18);
        const QString path = QString::fromLatin1(link.path);
        widgets::connectGuarded(label, &QAbstractButton::clicked, this, m_services.messages,
                                [this, path] { openVendorPage(path); });
    }
}

void MainWindow::buildMiddle()
{
    auto *middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("Panel4"));
    middle->setGeometry(0, CaptionHeight + TopBarHeight, WindowWidth, MiddleHeight);

    m_leftBar = new PaintedPanel(artwork::navigationBar, middle);
    m_leftBar->setObjectName(QStringLiteral("Panel5"));
    m_leftBar->setGeometry(0, 0, LeftBarWidth, MiddleHeight);
    for (const NavEntry &entry : navigationEntries()) {
        if (entry.bar == NavEntry::Bar::Left)
            addEntry(m_leftBar, entry);
    }
    for (const WebLink &link : webLinks()) {
        if (link.bar != NavEntry::Bar::Left)
            continue;
        auto *label = new ClickLabel(QString::fromUtf16(link.caption), m_leftBar);
        label->setObjectName(QString::fromLatin1(link.control));
        label->setGeometry(52, link.position, 85, 18);
        label->setTextColor(QColor(0x2b, 0x5f, 0x8c));
        const QString path = QString::fromLatin1(link.path);
        widgets::connectGuarded(label, &QAbstractButton::clicked, this, m_services.messages,
                                [this, path] { openVendorPage(path); });
    }
    int n = 0;
    for (int top : separatorTops()) {
        auto *line = new QLabel(separatorCaption(), m_leftBar);
        line->setObjectName(QStringLiteral("Separator%1").arg(++n));
        line->setStyleSheet(QStringLiteral("color: #a7c4de;"));
        line->setGeometry(20, top, 150, 14);
    }

    auto *contentBackground = new PaintedPanel(artwork::contentBackground, middle);
    contentBackground->setObjectName(QStringLiteral("Panel6"));
    contentBackground->setGeometry(LeftBarWidth, 0, WindowWidth - LeftBarWidth, MiddleHeight);
    m_contentPanel = new QWidget(contentBackground);
    m_contentPanel->setObjectName(QStringLiteral("PnlShow"));
    m_contentPanel->setGeometry(0, 0, 773, MiddleHeight);
    auto *layout = new QVBoxLayout(m_contentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::buildFooter()
{
    auto *footer = new PaintedPanel(artwork::footer, this);
    footer->setObjectName(QStringLiteral("Panel3"));
    footer->setGeometry(0, WindowHeight - FooterHeight, WindowWidth, FooterHeight);

    const QString host = QUrl(m_services.settings.webHost).host();
    m_footerLine = new QLabel(QStringLiteral("官方网站：%1　　客服邮箱：support@pelora.cn")
                                  .arg(host.isEmpty() ? m_services.settings.webHost : host),
                              footer);
    m_footerLine->setObjectName(QStringLiteral("Label8"));
    m_footerLine->setGeometry(16, 8, 520, 18);
    m_footerLine->setCursor(Qt::PointingHandCursor);
    m_footerLine->setStyleSheet(QStringLiteral("color: #3b5670;"));
    m_footerLine->setVisible(false);
    m_footerLine->installEventFilter(this);

    m_clockLabel = new QLabel(footer);
    m_clockLabel->setObjectName(QStringLiteral("l_time"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    m_clockLabel->setFont(f);
    m_clockLabel->setGeometry(754 - 70, 8, 270, 18);
    m_clockLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_clockLabel->setStyleSheet(QStringLiteral("color: #3b5670;"));

    m_statusLabel = new QLabel(footer);
    m_statusLabel->setObjectName(QStringLiteral("l_status"));
    m_statusLabel->setGeometry(300, 8, 380, 18);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #a03020;"));
    m_statusLabel->setVisible(false);
}

// The status stands in the gap between the contact line's text and the clock's, so
// it never covers either; a long status is cut with "…" and whole in its tooltip.
void MainWindow::placeStatus()
{
    constexpr int Gap = 16;
    int left = m_footerLine->x();
    if (m_footerLine->isVisible())
        left += m_footerLine->fontMetrics().horizontalAdvance(m_footerLine->text()) + Gap;
    const int clockText
        = m_clockLabel->fontMetrics().horizontalAdvance(m_clockLabel->text().trimmed());
    const int right = m_clockLabel->geometry().right() - clockText - Gap;
    m_statusLabel->setGeometry(left, m_statusLabel->y(), std::max(0, right - left),
                               m_statusLabel->height());
}

QString MainWindow::statusText() const
{
    return m_statusLabel->toolTip();
}

void MainWindow::showStatus(const QString &text)
{
    placeStatus();
    const QFontMetrics metrics(m_statusLabel->font());
    m_statusLabel->setText(metrics.elidedText(text, Qt::ElideRight, m_statusLabel->width()));
    m_statusLabel->setToolTip(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

ClickLabel *MainWindow::addEntry(QWidget *bar, const NavEntry &entry)
{
    auto *label = new ClickLabel(QString::fromUtf16(entry.caption), bar);
    label->setObjectName(QString::fromLatin1(entry.control));
    if (entry.bar == NavEntry::Bar::Top) {
        label->setGeometry(entry.position, 48, label->sizeHint().width(), 18);
        label->setTextColor(QColor(0x24, 0x3b, 0x53));
    } else if (entry.highlight == NavEntry::Highlight::Red) {
        QFont f = label->font();
        f.setPixelSize(14);
        f.setBold(true);
        label->setFont(f);
        label->setGeometry(52, entry.position, 65, 25);
    } else {
        label->setGeometry(52, entry.position, 85, 18);
    }
    const QString control = label->objectName();
    widgets::connectGuarded(label, &QAbstractButton::clicked, this, m_services.messages,
                            [this, control] { navigate(control); });
    return label;
}

void MainWindow::navigate(const QString &control)
{
    const auto &entries = navigationEntries();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const NavEntry &e) {
        return control == QLatin1String(e.control);
    });
    if (it == entries.end())
        return;
    // The page shown goes: what it holds unsaved is settled first, or the user stays.
    if (!widgets::settlePendingEdits(m_page.data(), m_services.messages))
        return;
    if (it->rebuildFirst
        && !widgets::runGuarded(m_services.messages, [this] { rebuildAccountTotals(); }))
        return;
    // A page that failed to open still moves the highlight; a page this build does
    // not have yet changes nothing.
    if (hostPage(it->page) != Hosting::NotBuilt)
        highlight(*it);
}

void MainWindow::highlight(const NavEntry &entry)
{
    for (const NavEntry &e : navigationEntries()) {
        if (e.bar != NavEntry::Bar::Left)
            continue;
        auto *label = m_leftBar->findChild<ClickLabel *>(QLatin1String(e.control));
        if (!label)
            continue;
        QFont f = label->font();
        if (e.highlight == NavEntry::Highlight::Red) {
            label->setTextColor(Qt::black);
        } else {
            f.setBold(false);
            label->setFont(f);
        }
        if (&e != &entry)
            continue;
        if (e.highlight == NavEntry::Highlight::Red) {
            label->setTextColor(Qt::red);
        } else if (e.highlight == NavEntry::Highlight::Bold) {
            f.setBold(true);
            label->setFont(f);
        }
    }
}

PageContext MainWindow::pageContext() const
{
    return {m_services.data.connection(), m_services.messages, m_services.clock, *m_frameServices};
}

MainWindow::Hosting MainWindow::hostPage(PageId id)
{
    QWidget *page = nullptr;
    const PageContext context = pageContext();
    // A page that cannot be made leaves the page shown before in place, silently.
    if (!widgets::runSilently([&] { page = m_services.createPage(id, context, m_contentPanel); }))
        return Hosting::Failed;
    if (!page)
        return Hosting::NotBuilt;
    page->setWindowFlags(Qt::Widget);
    page->setGeometry(m_contentPanel->rect());
    m_contentPanel->layout()->addWidget(page);
    page->show();
    // Only one page lives at a time: the one shown before goes with its timers.
    delete m_page.data();
    m_page = page;
    m_pageId = id;
    return Hosting::Hosted;
}

void MainWindow::hostStartPage()
{
    hostPage(startPageFor(m_services.data.startPageCode()));
}

void MainWindow::rebuildAccountTotals()
{
    store::Connection &db = m_services.data.connection();
    if (!m_totalsQuery) {
        m_totalsQuery = new store::Query(db, this);
        m_totalsMark.reset();
    }
    // Taken before the rebuild: another program's commit while it runs moves the
    // file's version past this mark, and the next call rebuilds again.
    store::Connection::ChangeMark mark = db.changeMark();
    if (m_totalsMark && *m_totalsMark == mark && !db.inTransaction())
        return;
    m_totalsMark.reset(); // a rebuild that fails leaves nothing to rely on
    accounts::rebuildAccountTotals(*m_totalsQuery);
    // Inside a caller's transaction the rebuild may still be rolled back: no mark.
    if (!db.inTransaction()) {
        // This connection's count then includes the rebuild's own writes.
        mark.ownChanges = db.changeMark().ownChanges;
        m_totalsMark = mark;
    }
    Q_EMIT accountTotalsRebuilt();
}

QString MainWindow::clockText() const
{
    return m_clockLabel->text();
}

void MainWindow::refreshClock()
{
    m_clockLabel->setText(shell::clockText(m_services.clock.now()));
}

void MainWindow::openVendorPage(const QString &path)
{
    QUrl url(m_services.settings.webHost);
    url.setPath(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), m_services.settings.distributionTag);
    url.setQuery(query);
    m_services.openUrl(url);
}

void MainWindow::loadSkin()
{
    // Without the bundle the user is told once and the program runs unskinned.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        widgets::loadSkin(*app, m_services.messages, m_services.skinBundle);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(
        0, this, [this] { widgets::runGuarded(m_services.messages, [this] { startSession(); }); });
}

void MainWindow::startAutoBackup()
{
    store::Connection *db = nullptr;
    if (!widgets::runSilently([&] { db = &m_services.data.connection(); }) || !db)
        return;
    const settings::AutoBackupPlan plan {db->path(), m_services.data.key(),
                                         m_services.clock.today(), m_services.settings.autoBackup,
                                         m_services.settings.backupKeep};
    settings::startAutoBackup(plan, this, [this](const QString &why) { showStatus(why); });
}

void MainWindow::startSession()
{
    // A server book has no files here, and the server keeps it safe.
    if (!m_services.data.isServerBook()) {
        // A book left readable by others from before is made the owner's alone.
        if (const QString note = settings::tightenBookFiles(m_services.data.databasePath());
            !note.isEmpty())
            showStatus(note);
        // The day's backup runs beside the login and whatever follows, never in its way.
        QTimer::singleShot(0, this, [this] { startAutoBackup(); });
    }
    bool loggedIn = false;
    if (m_services.login) {
        loggedIn = m_services.login();
    } else {
        store::Connection *db = nullptr;
        widgets::runSilently([&] { db = &m_services.data.connection(); });
        LoginDialog dialog(db, m_services.messages, this);
        loggedIn = dialog.isUsable() && dialog.exec() == QDialog::Accepted;
        if (loggedIn && dialog.memberId() > 0)
            m_memberId = dialog.memberId();
    }
    if (!loggedIn) {
        Q_EMIT terminateRequested();
        return;
    }
    // From here on deletes go to the trash in the member's name; old batches go.
    widgets::runGuarded(m_services.messages, [this] {
        if (m_services.data.isConnected())
            trash::startSession(m_services.data.connection(), m_memberId, m_services.clock,
                                m_services.settings.trashKeepDays);
    });
    startRepeatingEntries();
    hostStartPage();
    m_footerLine->setVisible(true);
    watchChangeNotices();
}

QString MainWindow::refreshWaitsText()
{
    return QStringLiteral("其他家庭成员修改了账本，保存后页面会刷新。");
}

QString MainWindow::serverLostText()
{
    return QStringLiteral("与家庭服务器的连接中断了，恢复后页面会自动刷新。");
}

void MainWindow::watchChangeNotices()
{
    store::Connection *db = nullptr;
    if (!widgets::runSilently([&] { db = &m_services.data.connection(); }) || !db)
        return;
    // A statement of a page, or of a dialog's worker, may be the first to find the
    // server gone; libpq then closes the socket watched here without a word.
    db->setLostListener([window = QPointer<MainWindow>(this)] {
        if (!window)
            return;
        if (QThread::currentThread() == window->thread()) {
            window->serverLost();
            return;
        }
        QMetaObject::invokeMethod(
            window.data(),
            [window] {
                if (window)
                    window->serverLost();
            },
            Qt::QueuedConnection);
    });
    const int socket = db->changeNoticeSocket();
    if (socket < 0) {
        if (db->onServer())
            serverLost();
        return;
    }
    makeRefreshTimer();
    // A save refused over another member's change shows the page again with theirs.
    db->setConflictListener([window = QPointer<MainWindow>(this)] {
        if (window)
            window->reloadAfterConflict();
    });
    delete m_notices;
    m_notices = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    widgets::connectGuarded(m_notices, &QSocketNotifier::activated, this, m_services.messages,
                            [this] { takeChangeNotices(); });
}

void MainWindow::makeRefreshTimer()
{
    if (m_refreshTimer)
        return;
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setSingleShot(true);
    widgets::connectGuarded(m_refreshTimer, &QTimer::timeout, this, m_services.messages,
                            [this] { refreshForOthers(); });
}

// Called from the refused save's own stack: the page goes later, from the timer.
void MainWindow::reloadAfterConflict()
{
    m_reloadAfterConflict = true;
    m_othersChanged = true;
    m_refreshTimer->start(0);
}

void MainWindow::takeChangeNotices()
{
    // A dialog's work may be using the connection on a worker thread: the notices wait
    // (unread, so the socket does not call again at once) until the dialog has closed.
    if (QApplication::activeModalWidget()) {
        m_notices->setEnabled(false);
        QTimer::singleShot(250, m_notices, [this] {
            m_notices->setEnabled(true);
            takeChangeNotices();
        });
        return;
    }
    store::Connection &db = m_services.data.connection();
    QStringList changed;
    // A page's statement may have found the server away already: reaching it again would
    // wait here for the connect timeout, so that is left to watchAgain().
    bool lost = db.changeNoticeSocket() < 0;
    if (!lost) {
        try {
            changed = db.takeChangeNotices();
        } catch (const store::StoreError &) {
            lost = true;
        }
    }
    if (lost) {
        serverLost();
        return;
    }
    // A connection made again listens on a socket of its own.
    if (db.changeNoticeSocket() != m_notices->socket()) {
        watchChangeNotices();
        m_othersChanged = true;
    }
    if (changed.isEmpty() && !m_othersChanged)
        return;
    m_othersChanged = true;
    // Several notices of one save (a batch of tables) make one refresh.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start(150);
}

void MainWindow::serverLost()
{
    if (m_closed)
        return;
    // Until the server answers again this socket is not watched (libpq may have closed
    // it already); a page's statement fails at once meanwhile instead of waiting.
    if (m_notices) {
        m_notices->setEnabled(false);
        m_notices->deleteLater();
        m_notices = nullptr;
    }
    showStatus(serverLostText());
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setSingleShot(true);
        widgets::connectGuarded(m_retryTimer, &QTimer::timeout, this, m_services.messages,
                                [this] { watchAgain(); });
    }
    // One chain of probes at a time: a probe under way schedules the next itself. The
    // first asks soon: a server that restarted answers again within moments, and the
    // page the user opens meanwhile is refused until then.
    if (!m_probing)
        m_retryTimer->start(250);
}

void MainWindow::watchAgain()
{
    if (m_notices || m_probing || m_closed || !m_services.data.isConnected())
        return;
    store::Connection &db = m_services.data.connection();
    std::function<bool()> probe = m_serverProbe ? m_serverProbe : db.serverProbe();
    if (!probe)
        return;
    // A server that is away keeps a connect waiting for its whole timeout: a worker asks
    // whether it answers, and only then is the connection made again here, quickly.
    m_probing = true;
    auto answers = std::make_shared<std::atomic_bool>(false);
    QThread *worker = QThread::create([probe = std::move(probe), answers] { *answers = probe(); });
    // The answer comes back to this thread; a window gone by then never hears it.
    connect(worker, &QThread::finished, this, [this, answers, book = db.lifeToken()] {
        m_probing = false;
        widgets::runGuarded(m_services.messages, [&] { probeAnswered(*answers, book); });
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void MainWindow::probeAnswered(bool answers, const std::weak_ptr<const void> &book)
{
    if (m_notices || m_closed || !m_services.data.isConnected())
        return;
    store::Connection &db = m_services.data.connection();
    // Another book was opened meanwhile: the answer was about the one that went.
    const std::weak_ptr<const void> current = db.lifeToken();
    if (book.expired() || book.owner_before(current) || current.owner_before(book))
        return;
    // A dialog's work may be using the connection on a worker thread.
    if (QApplication::activeModalWidget()) {
        m_retryTimer->start(250);
        return;
    }
    // Only after a yes is the connection made again here: the server answers quickly.
    if (answers) {
        try {
            db.takeChangeNotices();
        } catch (const store::StoreError &) {
        }
    }
    // A statement of a page may have reached the server meanwhile, whatever the answer.
    if (db.changeNoticeSocket() < 0) {
        m_retryTimer->start(2000);
        return;
    }
    watchChangeNotices();
    if (statusText() == serverLostText())
        showStatus(QString());
    // What others did meanwhile sent no notice here.
    m_othersChanged = true;
    m_refreshTimer->start(150);
}

bool MainWindow::pageHoldsEdits() const
{
    if (auto *edits = dynamic_cast<widgets::PendingEdits *>(m_page.data());
        edits && edits->hasPendingEdits())
        return true;
    // A cell being typed in counts as well: its editor sits on a list's viewport.
    const QWidget *focus = QApplication::focusWidget();
    if (m_page && focus && m_page->isAncestorOf(focus) && focus->parentWidget()) {
        const auto *view
            = qobject_cast<const QAbstractItemView *>(focus->parentWidget()->parentWidget());
        if (view && focus->parentWidget() == view->viewport())
            return true;
    }
    return false;
}

void MainWindow::refreshForOthers()
{
    if (!m_othersChanged || !m_pageId)
        return;
    // Never under a dialog, never over what the user has not saved: the page is shown
    // again once that is settled.
    // After a refused save the refused edits go: the page shows what the book holds.
    if (QApplication::activeModalWidget() || (!m_reloadAfterConflict && pageHoldsEdits())) {
        if (!QApplication::activeModalWidget())
            showStatus(refreshWaitsText());
        m_refreshTimer->start(500);
        return;
    }
    m_othersChanged = false;
    if (statusText() == refreshWaitsText() || statusText() == serverLostText())
        showStatus(QString());
    const auto &entries = navigationEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const NavEntry &e) { return e.page == *m_pageId; });
    if (entry != entries.end() && entry->rebuildFirst)
        rebuildAccountTotals();
    hostPage(*m_pageId);
    if (m_reloadAfterConflict) {
        m_reloadAfterConflict = false;
        showStatus(QStringLiteral("已重新读取其他家庭成员保存的内容。"));
    }
}

// Repeating entries due since the last run are booked (or offered) before the start
// page reads its figures, and again whenever the day changes while the program runs.
void MainWindow::startRepeatingEntries()
{
    if (!m_services.data.isConnected())
        return;
    auto *watcher = new schedule::DueWatcher(
        [this]() -> store::Connection & { return m_services.data.connection(); },
        m_services.messages, m_services.clock, this,
        [this](const QString &text) { showStatus(text); });
    watcher->setObjectName(QStringLiteral("dueWatcher"));
    watcher->start();
}

bool MainWindow::mayEnd()
{
    bool goOn = false;
    widgets::runGuarded(m_services.messages, [&] {
        goOn = widgets::settlePendingEdits(m_page.data(), m_services.messages);
    });
    return goOn;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_ending || mayEnd()) {
        m_closed = true;
        event->accept();
        return;
    }
    event->ignore();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_captionPicture) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStart = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->buttons() & Qt::LeftButton)
                move(pos() + me->position().toPoint() - m_dragStart);
        }
    } else if (watched == m_footerLine && event->type() == QEvent::MouseButtonRelease) {
        widgets::runGuarded(m_services.messages, [this] { openVendorPage(QStringLiteral("/")); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace shell
