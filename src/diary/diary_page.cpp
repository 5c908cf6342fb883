#include "diary_page.h"

#include "diary_statements.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/undo_log.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

namespace diary {
namespace {

const QString IdField = QStringLiteral("id");
const QString DateField = QStringLiteral("日期");
const QString TextField = QStringLiteral("n_info");
const QString FirstLineField = QStringLiteral("内容");

constexpr int ListWidth = 153;

// The first line of a note, shown beside its date.
QVariant firstLine(const store::Query &notes, int row)
{
    const QString text = notes.value(row, notes.fieldIndex(TextField)).toString();
    return text.section(u'\n', 0, 0).trimmed();
}

QSpinBox *spinBox(const QString &name, int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setMinimumWidth(48);
    return box;
}

} // namespace

QString DiaryPage::nothingToDeleteMessage()
{
    return QStringLiteral("没有可以删除的日记。");
}

QString DiaryPage::deleteQuestion()
{
    return QStringLiteral("确定删除这篇日记吗？");
}

QString DiaryPage::saveFailedMessage(const QString &reason)
{
    return QStringLiteral("对不起，日记没有保存成功：%1").arg(reason);
}

DiaryPage::DiaryPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_notes(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_rijiben"));
    m_notes->setObjectName(QStringLiteral("ADOQuery26"));
    // Changes are held in the page and written by the page at the moments a list
    // that writes each row as it is left would write them.
    m_notes->setUpdateMode(store::Query::UpdateMode::Batch);
    resize(773, 486);
    buildControls();
    loadInitialData();
}

// Leaving the page writes the note being typed, as leaving the note would.
DiaryPage::~DiaryPage()
{
    QScopedValueRollback busy(m_busy, true);
    widgets::runGuarded(m_context.messages, [this] { leaveNotes(); });
}

void DiaryPage::buildControls()
{
    m_noteList = new widgets::DataGrid(m_context.messages, this);
    m_noteList->setObjectName(QStringLiteral("DBGridEh17"));
    m_noteList->setFixedWidth(ListWidth);
    m_noteList->setFrameShape(QFrame::NoFrame);
    m_noteList->setRowIndicator(true);
    m_noteList->setRowHeight(22);
    m_noteList->setFitToWidth(true);
    m_noteList->setReadOnly(true);
    m_noteList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->addCalculatedField(FirstLineField, firstLine);
    m_noteList->setQuery(m_notes);
    // The date keeps its room; the first line gets the rest, cut at the end.
    m_noteList->column(DateField).width = 76;
    m_noteList->column(FirstLineField).width = 56;
    m_noteList->applyColumns();

    m_addButton = widgets::toolButton(QStringLiteral("Button1"), QStringLiteral("增加"), this);
    m_deleteButton = widgets::toolButton(QStringLiteral("Button3"), QStringLiteral("删除"), this);
    m_saveButton = widgets::toolButton(QStringLiteral("Button4"), QStringLiteral("保存"), this);
    // Years users need, not only those of the year the page was designed in.
    const int thisYear = m_context.clock.today().year();
    m_yearBox = spinBox(QStringLiteral("SpinEdit3"), 1990, thisYear + 10, this);
    m_yearBox->setMinimumWidth(64);
    m_monthBox = spinBox(QStringLiteral("SpinEdit4"), 1, 12, this);
    m_showMonthButton
        = widgets::toolButton(QStringLiteral("Button54"), QStringLiteral("查询"), this);

    m_noteText = new QPlainTextEdit(this);
    m_noteText->setObjectName(QStringLiteral("DBMemo1"));
    // Typing not yet written is written first, as leaving the note would; the undo
    // then takes back that write.
    m_undo = new widgets::UndoActions(this, m_context, QStringLiteral("f_rijiben"));
    m_undo->setReady([this] {
        QScopedValueRollback busy(m_busy, true);
        return leaveNotes();
    });
    m_undo->setReplayed([this] { showMonth(); });

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(m_addButton);
    bar->addWidget(m_deleteButton);
    bar->addWidget(m_saveButton);
    bar->addWidget(m_undo->makeUndoButton(this));
    bar->addWidget(m_undo->makeRedoButton(this));
    bar->addStretch();
    bar->addWidget(m_yearBox);
    bar->addWidget(new QLabel(QStringLiteral("年"), this));
    bar->addWidget(m_monthBox);
    bar->addWidget(m_showMonthButton);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(6, 4, 4, 4);
    right->setSpacing(4);
    right->addLayout(bar);
    right->addWidget(m_noteText, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_noteList);
    layout->addLayout(right, 1);

    auto &messages = m_context.messages;
    using widgets::connectGuarded;
    connectGuarded(m_addButton, &QPushButton::clicked, this, messages, [this] { addNote(); });
    connectGuarded(m_deleteButton, &QPushButton::clicked, this, messages,
                   [this] { deleteCurrentNote(); });
    connectGuarded(m_saveButton, &QPushButton::clicked, this, messages, [this] { saveNotes(); });
    widgets::saveShortcut(this, m_saveButton);
    connectGuarded(m_showMonthButton, &QPushButton::clicked, this, messages,
                   [this] { showMonth(); });
    connectGuarded(m_notes, &store::Query::afterScroll, this, messages,
                   [this] { switchToCurrentNote(); });
    connectGuarded(m_noteText, &QPlainTextEdit::textChanged, this, messages,
                   [this] { takeTypedText(); });
}

// Opens on this month with a new note ready for typing.
void DiaryPage::loadInitialData()
{
    const QDate today = m_context.clock.today();
    m_monthBox->setValue(today.month());
    m_yearBox->setValue(today.year());
    // A refused statement is shown, and the page still opens.
    widgets::runGuarded(m_context.messages, [this] {
        showMonth();
        addNote();
    });
}

// Loads the notes of the month in the boxes. What was typed is written first; when
// that fails the month stays, so the text is not lost.
void DiaryPage::showMonth()
{
    QScopedValueRollback busy(m_busy, true);
    if (m_notes->isOpen() && !leaveNotes()) {
        // The list stays on its month; so do the boxes that name it.
        m_yearBox->setValue(m_shownMonth.year());
        m_monthBox->setValue(m_shownMonth.month());
        return;
    }
    m_notes->close();
    m_notes->open(statements::notesOfMonth(m_yearBox->value(), m_monthBox->value()));
    m_shownMonth = QDate(m_yearBox->value(), m_monthBox->value(), 1);
    m_noteList->setColumnHidden(IdField);
    m_noteList->setColumnHidden(TextField);
    m_noteList->setDisplayFormat(DateField, widgets::DisplayFormat::Date);
    showCurrentNote();
}

// A new note dated today at the end of the list, ready for typing.
void DiaryPage::addNote()
{
    QScopedValueRollback busy(m_busy, true);
    if (!leaveNotes())
        return;
    m_notes->append();
    m_notes->setFieldValue(DateField, m_context.clock.today());
    showCurrentNote();
    m_noteText->setFocus();
}

// Deletes the current note once the user confirms; a new note not yet written is
// simply dropped.
void DiaryPage::deleteCurrentNote()
{
    if (m_notes->isEmpty()) {
        m_context.messages.error(nothingToDeleteMessage());
        return;
    }
    if (!m_context.messages.question(deleteQuestion()))
        return;
    QScopedValueRollback busy(m_busy, true);
    m_notes->deleteCurrent();
    store::UndoStep step(m_undo->log(), QStringLiteral("删除日记"));
    m_notes->updateBatch(); // one transaction of its own
    showCurrentNote();
}

void DiaryPage::saveNotes()
{
    writeNotes();
}

// The user moved to another note: the one left behind is written (or dropped when
// nobody wrote in it), and the text box shows the new current note.
void DiaryPage::switchToCurrentNote()
{
    if (m_busy)
        return;
    QScopedValueRollback busy(m_busy, true);
    leaveNotes();
    showCurrentNote();
}

// What is typed goes into the current note of the list.
void DiaryPage::takeTypedText()
{
    if (m_showing || m_notes->currentRow() < 0)
        return;
    m_notes->setFieldValue(TextField, m_noteText->toPlainText());
}

// New notes other than the current one whose text was never touched leave the list.
void DiaryPage::dropUntouchedNotes()
{
    const int id = m_notes->fieldIndex(IdField);
    const int text = m_notes->fieldIndex(TextField);
    int current = m_notes->currentRow();
    bool dropped = false;
    for (int row = m_notes->recordCount() - 1; row >= 0; --row) {
        if (row == current || !m_notes->value(row, id).isNull()
            || !m_notes->value(row, text).isNull())
            continue;
        m_notes->deleteRow(row);
        dropped = true;
        if (row < current)
            --current;
    }
    if (dropped)
        m_notes->setCurrentRow(current);
}

// Writes every change the list holds in one transaction. A refusal is told to the
// user and the changes stay, the text of the note included.
bool DiaryPage::writeNotes()
{
    try {
        store::UndoStep step(m_undo->log(), QStringLiteral("保存日记"));
        m_notes->updateBatch(); // one transaction of its own
        return true;
    } catch (...) {
        m_context.messages.error(saveFailedMessage(widgets::errorText(std::current_exception())));
        return false;
    }
}

// Before the page turns to another note, month or page.
bool DiaryPage::leaveNotes()
{
    if (!m_notes->isOpen())
        return true;
    dropUntouchedNotes();
    // A new note left as the current one and never written in goes too.
    const int current = m_notes->currentRow();
    if (current >= 0 && m_notes->value(current, m_notes->fieldIndex(IdField)).isNull()
        && m_notes->value(current, m_notes->fieldIndex(TextField)).isNull())
        m_notes->deleteRow(current);
    return !m_notes->hasPendingChanges() || writeNotes();
}

void DiaryPage::showCurrentNote()
{
    QScopedValueRollback showing(m_showing, true);
    const int row = m_notes->currentRow();
    m_noteText->setEnabled(row >= 0);
    m_noteText->setPlainText(row >= 0 ? m_notes->fieldByName(TextField).asString() : QString());
}

} // namespace diary
