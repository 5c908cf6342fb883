#include "diary_page.h"

#include "diary_statements.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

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

constexpr int ListWidth = 153;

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

QString DiaryPage::saveFailedMessage(const QString &reason)
{
    return QStringLiteral("对不起，日记没有保存成功：%1").arg(reason);
}

DiaryPage::DiaryPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ADOQuery26(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_rijiben"));
    ADOQuery26->setObjectName(QStringLiteral("ADOQuery26"));
    // Changes are held in the page and written by the page at the moments a list
    // that writes each row as it is left would write them.
    ADOQuery26->setUpdateMode(store::Query::UpdateMode::Batch);
    resize(773, 486);
    buildControls();
    FormCreate();
}

// Leaving the page writes the note being typed, as leaving the note would.
DiaryPage::~DiaryPage()
{
    QScopedValueRollback busy(m_busy, true);
    widgets::runGuarded(m_context.messages, [this] { leaveNotes(); });
}

void DiaryPage::buildControls()
{
    DBGridEh17 = new widgets::DataGrid(m_context.messages, this);
    DBGridEh17->setObjectName(QStringLiteral("DBGridEh17"));
    DBGridEh17->setFixedWidth(ListWidth);
    DBGridEh17->setFrameShape(QFrame::NoFrame);
    DBGridEh17->setRowIndicator(true);
    DBGridEh17->setRowHeight(22);
    DBGridEh17->setFitToWidth(true);
    DBGridEh17->setReadOnly(true);
    DBGridEh17->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh17->setQuery(ADOQuery26);

    Button1 = widgets::toolButton(QStringLiteral("Button1"), QStringLiteral("增加"), this);
    Button3 = widgets::toolButton(QStringLiteral("Button3"), QStringLiteral("删除"), this);
    Button4 = widgets::toolButton(QStringLiteral("Button4"), QStringLiteral("保存"), this);
    // Years users need, not only those of the year the page was designed in.
    const int thisYear = m_context.clock.today().year();
    SpinEdit3 = spinBox(QStringLiteral("SpinEdit3"), 1990, thisYear + 10, this);
    SpinEdit3->setMinimumWidth(64);
    SpinEdit4 = spinBox(QStringLiteral("SpinEdit4"), 1, 12, this);
    Button54 = widgets::toolButton(QStringLiteral("Button54"), QStringLiteral("查询"), this);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(Button1);
    bar->addWidget(Button3);
    bar->addWidget(Button4);
    bar->addStretch();
    bar->addWidget(SpinEdit3);
    bar->addWidget(new QLabel(QStringLiteral("年"), this));
    bar->addWidget(SpinEdit4);
    bar->addWidget(Button54);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(6, 4, 4, 4);
    right->setSpacing(4);
    right->addLayout(bar);
    right->addWidget(DBMemo1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGridEh17);
    layout->addLayout(right, 1);

    auto &messages = m_context.messages;
    using widgets::connectGuarded;
    connectGuarded(Button1, &QPushButton::clicked, this, messages, [this] { Button1Click(); });
    connectGuarded(Button3, &QPushButton::clicked, this, messages, [this] { Button3Click(); });
    connectGuarded(Button4, &QPushButton::clicked, this, messages, [this] { Button4Click(); });
    widgets::saveShortcut(this, Button4);
    connectGuarded(Button54, &QPushButton::clicked, this, messages, [this] { Button54Click(); });
    connectGuarded(ADOQuery26, &store::Query::afterScroll, this, messages,
                   [this] { ADOQuery26AfterScroll(); });
    connectGuarded(DBMemo1, &QPlainTextEdit::textChanged, this, messages,
                   [this] { DBMemo1Change(); });
}

void DiaryPage::FormCreate()
{
    const QDate today = m_context.clock.today();
    SpinEdit4->setValue(today.month());
    SpinEdit3->setValue(today.year());
    // A refused statement is shown, and the page still opens.
    widgets::runGuarded(m_context.messages, [this] {
        Button54Click();
        Button1Click();
    });
}

// Loads the notes of the month in the boxes. What was typed is written first; when
// that fails the month stays, so the text is not lost.
void DiaryPage::Button54Click()
{
    QScopedValueRollback busy(m_busy, true);
    if (ADOQuery26->isOpen() && !leaveNotes())
        return;
    ADOQuery26->close();
    ADOQuery26->open(statements::notesOfMonth(SpinEdit3->value(), SpinEdit4->value()));
    DBGridEh17->setColumnHidden(IdField);
    DBGridEh17->setColumnHidden(TextField);
    DBGridEh17->setDisplayFormat(DateField, widgets::DisplayFormat::Date);
    showCurrentNote();
}

// A new note dated today at the end of the list, ready for typing.
void DiaryPage::Button1Click()
{
    QScopedValueRollback busy(m_busy, true);
    if (!leaveNotes())
        return;
    ADOQuery26->append();
    ADOQuery26->setFieldValue(DateField, m_context.clock.today());
    showCurrentNote();
    DBMemo1->setFocus();
}

// Deletes the current note without a question; a new note not yet written is
// simply dropped.
void DiaryPage::Button3Click()
{
    if (ADOQuery26->isEmpty()) {
        m_context.messages.error(nothingToDeleteMessage());
        return;
    }
    QScopedValueRollback busy(m_busy, true);
    ADOQuery26->deleteCurrent();
    ADOQuery26->updateBatch(); // one transaction of its own
    showCurrentNote();
}

void DiaryPage::Button4Click()
{
    writeNotes();
}

// The user moved to another note: the one left behind is written (or dropped when
// nobody wrote in it), and the text box shows the new current note.
void DiaryPage::ADOQuery26AfterScroll()
{
    if (m_busy)
        return;
    QScopedValueRollback busy(m_busy, true);
    leaveNotes();
    showCurrentNote();
}

void DiaryPage::DBMemo1Change()
{
    if (m_showing || ADOQuery26->currentRow() < 0)
        return;
    ADOQuery26->setFieldValue(TextField, DBMemo1->toPlainText());
}

// New notes other than the current one whose text was never touched leave the list.
void DiaryPage::dropUntouchedNotes()
{
    const int id = ADOQuery26->fieldIndex(IdField);
    const int text = ADOQuery26->fieldIndex(TextField);
    int current = ADOQuery26->currentRow();
    bool dropped = false;
    for (int row = ADOQuery26->recordCount() - 1; row >= 0; --row) {
        if (row == current || !ADOQuery26->value(row, id).isNull()
            || !ADOQuery26->value(row, text).isNull())
            continue;
        ADOQuery26->deleteRow(row);
        dropped = true;
        if (row < current)
            --current;
    }
    if (dropped)
        ADOQuery26->setCurrentRow(current);
}

// Writes every change the list holds in one transaction. A refusal is told to the
// user and the changes stay, the text of the note included.
bool DiaryPage::writeNotes()
{
    try {
        ADOQuery26->updateBatch(); // one transaction of its own
        return true;
    } catch (...) {
        m_context.messages.error(saveFailedMessage(widgets::errorText(std::current_exception())));
        return false;
    }
}

// Before the page turns to another note, month or page.
bool DiaryPage::leaveNotes()
{
    if (!ADOQuery26->isOpen())
        return true;
    dropUntouchedNotes();
    // A new note left as the current one and never written in goes too.
    const int current = ADOQuery26->currentRow();
    if (current >= 0 && ADOQuery26->value(current, ADOQuery26->fieldIndex(IdField)).isNull()
        && ADOQuery26->value(current, ADOQuery26->fieldIndex(TextField)).isNull())
        ADOQuery26->deleteRow(current);
    return !ADOQuery26->hasPendingChanges() || writeNotes();
}

void DiaryPage::showCurrentNote()
{
    QScopedValueRollback showing(m_showing, true);
    const int row = ADOQuery26->currentRow();
    DBMemo1->setEnabled(row >= 0);
    DBMemo1->setPlainText(row >= 0 ? ADOQuery26->fieldByName(TextField).asString() : QString());
}

} // namespace diary
