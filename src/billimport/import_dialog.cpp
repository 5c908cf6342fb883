/*
 * Runs the bill import window: a chosen file is read into an ImportModel preview, its rows are
 * planned against a freshly read BookContext, and the ticked rows are booked on request. The
 * dialog owns the BookContext through m_books, while the model and the set-all menus only point
 * into it or use its ids, so every swap first hands the model the new books and then replaces
 * m_books. Every edit to the model raises dataChanged, which redraws the list of ticked rows still
 * missing a choice. openBill and importTicked catch every exception and report it through the
 * page's messages, naming the step that failed.
 */
#include "import_dialog.h"

#include "bill_error.h"
#include "bill_reader.h"
#include "import_model.h"
#include "importer.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_kit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// A drop-down of the row's choices for the category, account and member columns.
class ChoiceDelegate final : public QStyledItemDelegate
{
public:
    explicit ChoiceDelegate(ImportModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // Fills the box with this row's choices for this column, storing each choice's id as item data
    // so the other two methods can match by id rather than by text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        for (const Choice &choice : m_model->choices(index.row(), index.column()))
            box->addItem(choice.text, choice.id);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The cast holds because createEditor makes a QComboBox for every cell this delegate
        // edits.
        auto *box = static_cast<QComboBox *>(editor);
        // findData gives -1 when the cell has no id or one that is not among the choices, which
        // leaves the box with nothing chosen.
        box->setCurrentIndex(box->findData(index.data(ImportModel::IdRole)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // With nothing chosen, the cell keeps its value; the model checks the id against its books
        // and refuses one they do not hold.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), ImportModel::IdRole);
    }

private:
    // Not owned; used only to ask for a cell's choices.
    ImportModel *m_model;
};

} // namespace

BillImportDialog::BillImportDialog(const widgets::PageContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"BillImportDialog"_s);
    setWindowTitle(u"导入账单"_s);
    resize(1200, 640);

    auto *openButton = new QPushButton(u"选择账单文件…"_s, this);
    openButton->setObjectName(u"btnOpenBill"_s);
    m_billInfo = new QLabel(u"请选择支付宝（.csv）或微信（.csv、.xlsx）导出的账单文件。"_s, this);
    m_billInfo->setObjectName(u"lblBillInfo"_s);
    m_billInfo->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->addWidget(openButton);
    top->addWidget(m_billInfo, 1);

    m_model = new ImportModel(this);
    m_billGrid = new QTableView(this);
    m_billGrid->setObjectName(u"gridBill"_s);
    m_billGrid->setModel(m_model);
    m_billGrid->setItemDelegate(new ChoiceDelegate(m_model, m_billGrid));
    // A single click opens the drop-down, but only on cells whose flags mark them editable
    // (category, account and member); the tick column is a check box, not an editor.
    m_billGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_billGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_billGrid->verticalHeader()->setDefaultSectionSize(m_billGrid->fontMetrics().height() + 10);
    m_billGrid->verticalHeader()->setVisible(false);
    m_billGrid->horizontalHeader()->setStretchLastSection(true);
    // One width per Column value, read up to ImportModel::ColumnCount, so this list must keep pace
    // with that enum (twelve entries).
    const int widths[] = {40, 84, 56, 80, 120, 150, 110, 80, 150, 96, 72, 120};
    for (int column = 0; column < ImportModel::ColumnCount; ++column)
        m_billGrid->setColumnWidth(column, widths[column]);

    m_missingLabel = new QLabel(this);
    m_missingLabel->setObjectName(u"lblMissing"_s);
    m_missingLabel->setStyleSheet(u"color: #c02020;"_s);
    m_missingLabel->setWordWrap(true);
    m_importButton = new QPushButton(u"导入"_s, this);
    m_importButton->setObjectName(u"btnImport"_s);
    // Off until a bill has been read, since before that there is nothing to book.
    m_importButton->setEnabled(false);
    auto *closeButton = new QPushButton(u"关闭"_s, this);
    closeButton->setObjectName(u"btnClose"_s);
    auto *bottom = new QHBoxLayout;
    const struct
    {
        const char16_t *name;
        const char16_t *text;
    } setAll[] = {{u"btnSetAllCategory", u"类别全部设为…"},
                  {u"btnSetAllAccount", u"账户全部设为…"},
                  {u"btnSetAllMember", u"人员全部设为…"}};
    // The order category, account, member is the one fillSetAllMenus reads back by index from
    // m_setAllButtons.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromUtf16(setAll[i].text), this);
        button->setObjectName(QString::fromUtf16(setAll[i].name));
        button->setToolTip(u"为每一笔勾选的交易选同一项"_s);
        button->setMenu(new QMenu(button));
        // Stays off until fillSetAllMenus has filled its menu from the books.
        button->setEnabled(false);
        bottom->addWidget(button);
        m_setAllButtons[i] = button;
    }
    bottom->addWidget(m_missingLabel, 1);
    bottom->addWidget(m_importButton);
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_billGrid, 1);
    layout->addLayout(bottom);

    // The default chooser; a test can assign another function before clicking.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, u"导入账单"_s, QString(),
                                            u"账单文件 (*.csv *.xlsx);;所有文件 (*)"_s);
    };
    widgets::connectGuarded(openButton, &QPushButton::clicked, this, m_context.messages, [this] {
        const QString path = chooseFile();
        // An empty path means the file dialog was cancelled, so the current preview is kept.
        if (!path.isEmpty())
            openBill(path);
    });
    widgets::connectGuarded(m_importButton, &QPushButton::clicked, this, m_context.messages,
                            [this] { importTicked(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // setRows resets the model rather than raising dataChanged, so the code that resets calls
    // showMissing itself; this connection covers edits in the grid and from the set-all menus.
    widgets::connectGuarded(m_model, &QAbstractItemModel::dataChanged, this, m_context.messages,
                            [this] { showMissing(); });
}

BillImportDialog::~BillImportDialog() = default;

bool BillImportDialog::openBill(const QString &path)
{
    // What the user reads when a step fails unexpectedly.
    QString step = u"账单没有读入。"_s;
    // The outer handler catches whatever the inner one lets through and reports it with the text
    // in step at that moment.
    try {
        Bill bill;
        std::unique_ptr<BookContext> books;
        // Only a BillError from reading the file or the books is shown as it stands; any other
        // exception goes to the outer handler.
        try {
            const widgets::BusyCursor busy;
            bill = readBill(path);
            books = std::make_unique<BookContext>(m_context.db);
        } catch (const BillError &e) {
            m_context.messages.error(e.message());
            // Returning here leaves the model, m_books and m_source untouched, so the preview
            // keeps the bill shown before.
            return false;
        }
        const QString app = sourceName(bill.source);
        // Asked only when no account bears the app's name and at least one bookable, not yet
        // imported trade has no learned account.
        if (lacksAppAccount(bill, *books)) {
            QString question
                = u"账本里还没有“%1”账户。\n要新建“%1”账户，把这份账单里的交易记入它吗？"_s.arg(
                    app);
            // The fallback is named only when the book has an account to fall back to.
            if (!books->accounts().isEmpty())
                question += u"\n选“取消”则先记入“%1”，可以在“账户”列改选。"_s.arg(
                    books->accounts().first().text);
            if (m_context.messages.question(question)) {
                // Set before the write so that a failure while creating the account is reported as
                // that; restored once the account exists.
                step = u"没有能新建“%1”账户，账本保持原样。"_s.arg(app);
                addAccount(m_context.db, app);
                // Read again so that accountNamed finds the new account and planRows sends the
                // unlearned trades to it.
                books = std::make_unique<BookContext>(m_context.db);
                step = u"账单没有读入。"_s;
            }
        }
        RowDefaults defaults;
        defaults.member = m_context.shell.memberId();
        // Only where the book has no account named after the app and no rule decides.
        if (!books->accounts().isEmpty())
            defaults.account = books->accounts().first().id;
        // Each row takes its category and account from learned rules where they exist, otherwise
        // from the app account or these defaults.
        QVector<ImportRow> rows = planRows(bill, *books, defaults);
        const QString accountNote = defaultAccountNote(bill.source, rows, *books);
        m_source = bill.source;
        // The model gets the new books before m_books is replaced, so it never points at a
        // destroyed BookContext; moving the unique_ptr keeps the object where it is, so
        // books.get() stays valid.
        m_model->setRows(books.get(), std::move(rows));
        m_books = std::move(books);

        // Counted after planning: a row is ticked only when planRows found no reason to hold it
        // back.
        const auto ticked = std::count_if(m_model->rows().cbegin(), m_model->rows().cend(),
                                          [](const ImportRow &row) { return row.ticked; });
        // With rows left unread, the count says how many trades the bill held and read.
        const QString trades
            = bill.malformed.isEmpty() ? u"%1 笔交易"_s.arg(bill.records.size()) : readCount(bill);
        QString info
            = u"%1账单 %2：%3，%4 笔勾选待导入"_s.arg(app, QFileInfo(path).fileName(), trades)
                  .arg(ticked);
        if (!accountNote.isEmpty())
            info += u"；%1，可以在“账户”列改选"_s.arg(accountNote);
        // The label names at most three unread lines while the tooltip lists all of them; with
        // five unread rows, the text shows the first three and the count 5.
        if (!bill.malformed.isEmpty()) {
            QStringList lines;
            for (const MalformedRow &malformed : bill.malformed)
                lines << u"第 %1 行：%2"_s.arg(malformed.line).arg(malformed.reason);
            info += u"；%1 行无法读取，未列出（%2）"_s.arg(bill.malformed.size())
                        .arg(lines.mid(0, 3).join(u"；"_s));
            m_billInfo->setToolTip(lines.join(u'\n'));
        } else {
            m_billInfo->setToolTip({});
        }
        m_billInfo->setText(info);
        m_importButton->setEnabled(true);
        // Rebuilt because the ids in the menus belong to the books just read.
        fillSetAllMenus();
        // Called directly since the reset in setRows raises no dataChanged.
        showMissing();
        return true;
    } catch (...) {
        reportFailure(step, std::current_exception());
        return false;
    }
}

void BillImportDialog::reportFailure(const QString &step, std::exception_ptr error)
{
    QString text = step;
    QString details;
    // Rethrown only to tell a memory shortage apart; every other exception is swallowed here and
    // described by describeError below.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        text += u"\n电脑的内存不够。"_s;
    } catch (...) {
    }
    const widgets::ErrorReport report = widgets::describeError(error);
    // With no details, the report's own text goes behind the details button and the user reads
    // only the step.
    if (report.details.isEmpty()) {
        details = report.text;
    } else {
        // The program's own words for a refusal the books made.
        text += u'\n' + report.text;
        details = report.details;
    }
    m_context.messages.error(text, details);
}

// One menu per choice column; a choice sets that column of every ticked row.
void BillImportDialog::fillSetAllMenus()
{
    // The action is the connection's context object, so when menu->clear() deletes the menu's
    // actions their connections go with them.
    const auto addChoices = [this](QMenu *menu, int column, const QVector<Choice> &choices) {
        for (const Choice &choice : choices) {
            QAction *action = menu->addAction(choice.text);
            widgets::connectGuarded(
                action, &QAction::triggered, action, m_context.messages,
                [this, column, id = choice.id] { m_model->setForTicked(column, id); });
        }
    };
    const int columns[] = {ImportModel::Category, ImportModel::Account, ImportModel::Member};
    for (int i = 0; i < 3; ++i) {
        QMenu *menu = m_setAllButtons[i]->menu();
        // Cleared on each call so that no id from a replaced BookContext stays offered.
        menu->clear();
        // Without books the menu stays empty and the button is not enabled here.
        if (!m_books)
            continue;
        switch (columns[i]) {
        // Two submenus because a category belongs to one class; setForTicked passes over ticked
        // rows of the other class.
        case ImportModel::Category:
            addChoices(menu->addMenu(u"支出类别"_s), ImportModel::Category,
                       m_books->categories(store::EntryClass::Expenditure));
            addChoices(menu->addMenu(u"收入类别"_s), ImportModel::Category,
                       m_books->categories(store::EntryClass::Income));
            break;
        case ImportModel::Account:
            addChoices(menu, ImportModel::Account, m_books->accounts());
            break;
        default:
            addChoices(menu, ImportModel::Member, m_books->members());
            break;
        }
        m_setAllButtons[i]->setEnabled(true);
    }
}

void BillImportDialog::showMissing()
{
    if (!m_books) {
        m_missingLabel->clear();
        return;
    }
    // Lists ticked rows whose category or account is not yet a valid choice.
    const QVector<MissingChoice> missing = missingChoices(m_model->rows(), *m_books);
    if (missing.isEmpty()) {
        m_missingLabel->clear();
        return;
    }
    QStringList lines;
    // At most eight bill line numbers are named: with ten rows missing, the label says 10 and
    // lists eight numbers followed by an ellipsis.
    for (const MissingChoice &choice : missing.mid(0, 8))
        lines << QString::number(choice.line);
    if (missing.size() > 8)
        lines << u"…"_s;
    m_missingLabel->setText(
        u"还有 %1 笔勾选的交易没有选好类别或账户（账单第 %2 行）"_s.arg(missing.size())
            .arg(lines.join(u"、"_s)));
}

void BillImportDialog::reloadBooks()
{
    auto books = std::make_unique<BookContext>(m_context.db);
    // The rows are copied unchanged; an id the reread books no longer hold shows as a prompt to
    // choose and counts as missing again.
    m_model->setRows(books.get(), m_model->rows());
    m_books = std::move(books);
    fillSetAllMenus();
    showMissing();
}

bool BillImportDialog::importTicked()
{
    // Nothing has been opened yet, so there are no rows to book.
    if (!m_books)
        return false;
    QString step = u"导入没有完成，账本保持原样。"_s;
    try {
        ImportResult result;
        try {
            const widgets::BusyCursor busy;
            // An ImportRefused means the book was left as it was, so its message is shown and the
            // choices are reread.
            result = bookRows(m_context.db, m_source, m_model->rows(), *m_books);
        } catch (const ImportRefused &e) {
            m_context.messages.error(e.message());
            // Another member of a server book may have changed the book since the bill
            // was opened: the choices offered and what is missing follow it now.
            reloadBooks();
            return false;
        }
        // From here on the book has been written, so a later failure must not say it stayed
        // unchanged.
        step = u"交易已经导入，但预览没有更新，请关闭后重新打开账单。"_s;
        m_context.messages.notice(result.summary());
        // The rows just booked now count as imported; the preview shows it.
        auto books = std::make_unique<BookContext>(m_context.db);
        QVector<ImportRow> rows = m_model->rows();
        // Unticking them greys the rows and keeps a second click of the import button from booking
        // them again.
        for (ImportRow &row : rows) {
            if (row.ticked) {
                row.ticked = false;
                row.reason = u"已导入"_s;
            }
        }
        // Same order as in openBill: the model takes the new books before the old ones are
        // destroyed.
        m_model->setRows(books.get(), std::move(rows));
        m_books = std::move(books);
        fillSetAllMenus();
        showMissing();
        return true;
    } catch (...) {
        reportFailure(step, std::current_exception());
        return false;
    }
}

} // namespace billimport
