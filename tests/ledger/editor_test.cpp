// The entry pages driven through their controls: one entry's road, save checks,
// the information panels and the saved notice.
#include "ledger/amount_rules.h"
#include "ledger/info_panel.h"
#include "page_fixture.h"
#include "server_trace.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;

namespace {

// TEST_Ps run on the file and on a server book; TEST_Fs, about the widgets alone, on
// the file.
using EditorTest = testsupport::OnBothEngines<PageFixture>;

TEST_P(EditorTest, OneEntryFromQuickCodeToDelete)
{
    open();
    EXPECT_EQ(page->mode(), Mode::Add);
    EXPECT_EQ(page->selectedEntry(), std::nullopt);
    EXPECT_EQ(edit(u"Edit1")->text(), u"0"_s); // the calculator's reset
    EXPECT_EQ(listRows(), 0);

    // Part of a quick code finds the category; a click takes it.
    typeText(edit(u"Edit3"), u"zw"_s);
    EXPECT_FALSE(box(u"GroupBox5")->isHidden());
    ASSERT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 1);
    EXPECT_EQ(grid(u"DBGridEh2")->cellText(0, u"项目"_s), u"早午晚餐"_s);
    EXPECT_TRUE(grid(u"DBGridEh2")->isColumnHidden(2)); // f_id
    clickRow(u"DBGridEh2", 0);
    EXPECT_EQ(edit(u"Edit3")->text(), u"早午晚餐"_s);
    EXPECT_TRUE(box(u"GroupBox5")->isHidden());
    EXPECT_EQ(child<ledger::InfoPanel>(u"GroupBox3")->titleText(), u"食品酒水"_s);

    typeAmount(u"25.5"_s);
    EXPECT_EQ(combo(u"DBLookupComboboxEh1")->currentText(), u"管理员"_s);
    EXPECT_EQ(combo(u"DBLookupComboboxEh2")->currentText(), u"支付宝"_s); // highest id first
    combo(u"DBLookupComboboxEh2")->setEditText(u"现金"_s);
    typeText(edit(u"Edit2"), u"午饭"_s);
    click(u"Button3");

    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(box(u"GroupBox7")->isHidden());
    EXPECT_EQ(entries(), 1);
    const qint64 id = scalar(u"select id from s_shouru"_s).toLongLong();
    EXPECT_EQ(scalar(u"select s_other from s_shouru"_s).toString(), u"午饭"_s);
    EXPECT_EQ(scalar(u"select f_class from s_shouru"_s).toString(), u"Z"_s);
    EXPECT_EQ(scalar(u"select s_date from s_shouru"_s).toDate(), today());
    EXPECT_EQ(scalar(u"select z_name from s_z_all"_s).toString(), u"现金"_s);
    // back in add mode with the fields emptied
    EXPECT_EQ(page->mode(), Mode::Add);
    EXPECT_TRUE(edit(u"Edit1")->text().isEmpty());
    EXPECT_TRUE(edit(u"Edit2")->text().isEmpty());
    EXPECT_TRUE(edit(u"Edit3")->text().isEmpty());
    EXPECT_TRUE(box(u"GroupBox5")->isHidden());

    // the day list with row numbers and footer
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"编号"_s), u"1"_s);
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥25.50"_s);
    EXPECT_EQ(listCell(0, u"项目"_s), u"早午晚餐"_s);
    EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"编号"_s), u"合计:"_s);
    EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"金额"_s), u"￥25.50"_s);
    EXPECT_EQ(grid(u"DBGridEh1")->columnWidth(1), 80);

    // found again by the search over name + note
    click(u"Button7");
    EXPECT_FALSE(box(u"GroupBox6")->isHidden());
    typeText(edit(u"Edit4"), u"午饭"_s);
    date(u"DateTimePicker3")->setDate(QDate(2012, 1, 1));
    click(u"Button9");
    EXPECT_TRUE(box(u"GroupBox6")->isHidden());
    ASSERT_EQ(listRows(), 1);

    // a click loads it; saving changes it in place
    clickRow(u"DBGridEh1", 0);
    EXPECT_EQ(page->mode(), Mode::Edit);
    EXPECT_EQ(page->selectedEntry(), std::optional<qint64>(id));
    EXPECT_EQ(edit(u"Edit1")->text(), u"25.5"_s);
    EXPECT_EQ(edit(u"Edit2")->text(), u"午饭"_s);
    EXPECT_EQ(edit(u"Edit3")->text(), u"早午晚餐"_s);
    EXPECT_EQ(combo(u"DBLookupComboboxEh2")->currentText(), u"现金"_s);
    EXPECT_TRUE(box(u"GroupBox5")->isHidden());
    typeAmount(u"30"_s);
    click(u"Button3");
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(scalar(u"select id from s_shouru"_s).toLongLong(), id);
    EXPECT_EQ(scalar(u"select s_jine from s_shouru"_s).toDouble(), 30.0);
    EXPECT_EQ(scalar(u"select f_class from s_shouru"_s).toString(), u"Z"_s);
    EXPECT_EQ(page->mode(), Mode::Add);
    EXPECT_EQ(page->selectedEntry(), std::optional<qint64>(id)); // survives the save
    EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"金额"_s), u"￥30.00"_s);

    // delete, then a second delete without a new click
    messages.answer(true);
    click(u"Button2");
    EXPECT_EQ(messages.texts(Kind::Question), QStringList {ledger::messages::ConfirmDelete});
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(listRows(), 0);
    EXPECT_EQ(page->selectedEntry(), std::nullopt);
    click(u"Button2");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::SelectFirst});
}

TEST_P(EditorTest, SavingAnEditedEntryThatWasDeletedIsNotASuccess)
{
    addEntry(u"买菜"_s, u"12"_s, today(), u"菜场"_s);
    open();
    clickRow(u"DBGridEh1", 0);
    database.db().exec(u"delete from s_shouru"_s); // gone behind the page's back
    ASSERT_EQ(entries(), 0);
    ASSERT_EQ(page->mode(), Mode::Edit);
    messages.clear();
    click(u"Button3");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::EntryGone});
    EXPECT_TRUE(box(u"GroupBox7")->isHidden());
    EXPECT_EQ(edit(u"Edit2")->text(), u"菜场"_s); // what was typed is still there
    click(u"Button1");
    pickCategory(u"mc"_s);
    typeAmount(u"12"_s);
    click(u"Button3");
    EXPECT_EQ(entries(), 1);
}

TEST_P(EditorTest, DeleteNeedsOk)
{
    addEntry(u"买菜"_s, u"12"_s, today(), u""_s);
    open();
    clickRow(u"DBGridEh1", 0);
    messages.answer(false);
    click(u"Button2");
    EXPECT_EQ(entries(), 1);
    EXPECT_NE(page->selectedEntry(), std::nullopt);
}

struct SaveCase
{
    const char *name;
    QString amount;
    QString category; // taken from the picker unless it starts with '!'
    QString account;
    QString expectedMessage; // empty: saved
    QString stored;          // the amount the table then holds
};

TEST_P(EditorTest, SaveChecksAndWhatIsStored)
{
    using namespace ledger::messages;
    const SaveCase cases[] = {
        {"zero refused", u"0"_s, u"mc"_s, u"现金"_s, AmountZero, {}},
        {"zero with a point", u"0.0"_s, u"mc"_s, u"现金"_s, {}, u"0"_s},
        {"double zero", u"00"_s, u"mc"_s, u"现金"_s, {}, u"0"_s},
        {"empty amount", u""_s, u"mc"_s, u"现金"_s, AmountZero, {}},
        {"lone point", u"."_s, u"mc"_s, u"现金"_s, AmountZero, {}},
        {"no category", u"5"_s, u"!"_s, u"现金"_s, RetypeCategory, {}},
        {"not a category", u"5"_s, u"!午饭"_s, u"现金"_s, RetypeCategory, {}},
        {"top category", u"5"_s, u"!食品酒水"_s, u"现金"_s, RetypeCategory, {}},
        {"income category", u"5"_s, u"!工资"_s, u"现金"_s, RetypeCategory, {}},
        {"typed in full", u"5"_s, u"!买菜"_s, u"现金"_s, {}, u"5"_s},
        // a calculator's result keeps four decimals, as the store does
        {"long calculator result", u"0.333333333333333"_s, u"mc"_s, u"现金"_s, {}, u"0.3333"_s},
        {"below zero", u"-12.5"_s, u"mc"_s, u"现金"_s, {}, u"-12.5"_s},
        {"no account", u"5"_s, u"mc"_s, u""_s, ChooseAccount, {}},
        {"unknown account", u"5"_s, u"mc"_s, u"钱包"_s, ChooseAccount, {}},
        // amounts the store could not keep exactly, refused with their own message
        {"25 digits", u"1234567890123456789012345"_s, u"mc"_s, u"现金"_s, AmountTooLarge, {}},
        {"fourteen digits and cents",
         u"99999999999999.99"_s,
         u"mc"_s,
         u"现金"_s,
         AmountTooLarge,
         {}},
        {"a cent beyond the bound", u"1000000000000.01"_s, u"mc"_s, u"现金"_s, AmountTooLarge, {}},
        {"beyond the bound below zero",
         u"-1000000000001"_s,
         u"mc"_s,
         u"现金"_s,
         AmountTooLarge,
         {}},
    };
    open();
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        database.db().exec(u"delete from s_shouru"_s);
        messages.clear();
        QTest::mouseClick(box(u"GroupBox7"), Qt::LeftButton); // the last notice
        click(u"Button1");
        if (c.category.startsWith(u'!'))
            edit(u"Edit3")->setText(c.category.mid(1));
        else
            pickCategory(c.category);
        edit(u"Edit1")->setText(c.amount);
        combo(u"DBLookupComboboxEh2")->setEditText(c.account);
        click(u"Button3");
        if (c.expectedMessage.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
            ASSERT_EQ(entries(), 1);
            EXPECT_EQ(scalar(u"select s_jine from s_shouru"_s).toString(), c.stored);
        } else {
            EXPECT_EQ(messages.texts(), QStringList {c.expectedMessage});
            EXPECT_EQ(messages.messages().front().kind, Kind::Error);
            EXPECT_EQ(entries(), 0);
            EXPECT_TRUE(box(u"GroupBox7")->isHidden());
        }
        combo(u"DBLookupComboboxEh2")->selectRow(0);
    }
}

// A category typed by hand is taken only when it is a second-level category of the
// page's class, so every saved entry shows in that page's lists.
TEST_P(EditorTest, TypedCategoryMustBelongToThePagesClass)
{
    struct Case
    {
        const char *name;
        bool expenditure;
        QString typed;
        bool saved;
    };
    const Case cases[] = {
        {"income category on the expenditure page", true, u"工资"_s, false},
        {"top category on the expenditure page", true, u"食品酒水"_s, false},
        {"expenditure category on the income page", false, u"买菜"_s, false},
        {"top category on the income page", false, u"职业收入"_s, false},
        {"own category on the expenditure page", true, u"买菜"_s, true},
        {"own category on the income page", false, u"工资"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        database.db().exec(u"delete from s_shouru"_s);
        messages.clear();
        open(c.expenditure);
        edit(u"Edit3")->setText(c.typed);
        EXPECT_EQ(page->pickedCategory(), std::nullopt);
        typeAmount(u"7"_s);
        click(u"Button3");
        if (!c.saved) {
            EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::RetypeCategory});
            EXPECT_EQ(entries(), 0);
            continue;
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(scalar(u"select f_fenleiid from s_shouru"_s).toLongLong(), categoryId(c.typed));
        EXPECT_EQ(listRows(), 1); // shown in the page's own list
    }
}

// A pick keeps the row's id until the text is changed by hand.
TEST_P(EditorTest, PickKeepsTheRowsIdUntilTheTextChanges)
{
    open();
    pickCategory(u"mc"_s);
    EXPECT_EQ(page->pickedCategory(), std::optional<qint64>(categoryId(u"买菜"_s)));
    typeText(edit(u"Edit3"), u"x"_s);
    EXPECT_EQ(page->pickedCategory(), std::nullopt);
    pickCategory(u"zw"_s);
    typeAmount(u"3"_s);
    click(u"Button3");
    EXPECT_EQ(scalar(u"select f_fenleiid from s_shouru"_s).toLongLong(), categoryId(u"早午晚餐"_s));
    EXPECT_EQ(page->pickedCategory(), std::nullopt); // "增加" empties the category
}

// The frame as a member other than the first logged in.
class LoggedInShell final : public widgets::ShellServices
{
public:
    explicit LoggedInShell(qint64 member) : m_member(member) { }
    qint64 memberId() const override { return m_member; }

private:
    qint64 m_member;
};

// The payer (payee) starts as the member who logged in; a member no longer in the
// list leaves the first one.
TEST_P(EditorTest, PayerStartsAsTheLoggedInMember)
{
    database.db().exec(u"insert into s_user (id, sys_name) values (2, :a), (3, :b)"_s,
                       {{u"a"_s, u"儿子"_s}, {u"b"_s, u"女儿"_s}});
    const struct
    {
        qint64 member;
        QString shown;
    } cases[] = {{2, u"儿子"_s}, {3, u"女儿"_s}, {1, u"管理员"_s}, {99, u"管理员"_s}};
    for (const auto &c : cases) {
        LoggedInShell loggedIn(c.member);
        shell = &loggedIn;
        for (const bool expenditure : {true, false}) {
            SCOPED_TRACE(QString::number(c.member).toStdString() + (expenditure ? " Z" : " S"));
            open(expenditure);
            EXPECT_EQ(combo(u"DBLookupComboboxEh1")->currentText(), c.shown);
        }
        page.reset();
        shell = &widgets::ShellServices::none();
    }

    // An entry saved without touching the payer is the logged-in member's; so is the next.
    LoggedInShell son(2);
    shell = &son;
    open();
    pickCategory(u"mc"_s);
    typeAmount(u"5"_s);
    click(u"Button3");
    EXPECT_EQ(scalar(u"select s_userid from s_shouru"_s).toLongLong(), 2);
    EXPECT_EQ(combo(u"DBLookupComboboxEh1")->currentText(), u"儿子"_s);
    page.reset();
    shell = &widgets::ShellServices::none();
}

// The member list keeps the members' order when one of them is changed, so the first
// member, the payer where the logged-in member is gone, stays the same (a server book
// would otherwise list a changed row last).
TEST_P(EditorTest, FirstMemberStaysFirstAfterAChange)
{
    database.db().exec(u"insert into s_user (id, sys_name) values (2, :a), (3, :b)"_s,
                       {{u"a"_s, u"儿子"_s}, {u"b"_s, u"女儿"_s}});
    database.db().exec(u"update s_user set sys_name=sys_name where id=1"_s);
    LoggedInShell gone(99);
    shell = &gone;
    open();
    EXPECT_EQ(combo(u"DBLookupComboboxEh1")->currentText(), u"管理员"_s);
    page.reset();
    shell = &widgets::ShellServices::none();
}

TEST_P(EditorTest, MemberTextThatNamesNoMemberIsRefused)
{
    open();
    pickCategory(u"mc"_s);
    typeAmount(u"5"_s);
    combo(u"DBLookupComboboxEh1")->setEditText(u"陌生人"_s);
    click(u"Button3");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::ChooseMember});
    EXPECT_EQ(entries(), 0);
}

TEST_P(EditorTest, NoteAndCategoryTextAreStoredAsTyped)
{
    open();
    pickCategory(u"mc"_s);
    typeAmount(u"8"_s);
    const QString note = u"Tom's 50% off; drop table s_shouru --"_s;
    edit(u"Edit2")->setText(note);
    click(u"Button3");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(scalar(u"select s_other from s_shouru"_s).toString(), note);

    // a quote typed into the category finds nothing instead of breaking the statement
    typeText(edit(u"Edit3"), u"'"_s);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 0);
}

TEST_F(EditorTest, KeyFilterOnTheAmountEdit)
{
    open();
    QLineEdit *amount = edit(u"Edit1");
    typeAmount(u"1a2.3.45"_s);
    EXPECT_EQ(amount->text(), u"12.34"_s);
    amount->setCursorPosition(0);
    QTest::keyClick(amount, Qt::Key_9);
    EXPECT_EQ(amount->text(), u"12.34"_s); // anywhere in the field
    amount->end(false);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClick(amount, Qt::Key_9);
    EXPECT_EQ(amount->text(), u"12.39"_s);
    // Delete is no typed character: it works even where no key would be taken
    // (X11 sends it with the text "\x7f").
    amount->setCursorPosition(0);
    QTest::sendKeyEvent(QTest::Click, amount, Qt::Key_Delete, QString(QChar(0x7f)), {});
    EXPECT_EQ(amount->text(), u"2.39"_s);
}

// Typing over a selection replaces it, and the text that would result is judged.
TEST_P(EditorTest, TypingOverASelectionInTheAmount)
{
    enum class Select { All, ShiftHome, Range };
    struct Case
    {
        const char *name;
        QString text;
        Select how;
        int from, length; // for Range
        QString keys;     // 'B' is Backspace
        QString expected;
    };
    const Case cases[] = {
        {"Ctrl+A then 40", u"35.50"_s, Select::All, 0, 0, u"40"_s, u"40"_s},
        {"Shift+Home then 40", u"35.50"_s, Select::ShiftHome, 0, 0, u"40"_s, u"40"_s},
        {"whole yuan replaced", u"35.50"_s, Select::Range, 0, 2, u"4"_s, u"4.50"_s},
        {"cents replaced", u"35.50"_s, Select::Range, 3, 2, u"75"_s, u"35.75"_s},
        {"no third decimal after the replaced cents", u"35.50"_s, Select::Range, 3, 2, u"759"_s,
         u"35.75"_s},
        {"a second point is refused", u"12.5"_s, Select::Range, 0, 2, u"."_s, u"12.5"_s},
        {"the point replaced by a digit", u"35.50"_s, Select::Range, 2, 1, u"5"_s, u"35550"_s},
        {"a letter leaves the selection", u"12.34"_s, Select::All, 0, 0, u"a"_s, u"12.34"_s},
        {"Backspace empties it", u"12.34"_s, Select::All, 0, 0, u"B"_s, u""_s},
    };
    open();
    QLineEdit *amount = edit(u"Edit1");
    amount->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        amount->setText(c.text);
        switch (c.how) {
        case Select::All:
            QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
            break;
        case Select::ShiftHome:
            amount->end(false);
            QTest::keyClick(amount, Qt::Key_Home, Qt::ShiftModifier);
            break;
        case Select::Range:
            amount->setSelection(c.from, c.length);
            break;
        }
        ASSERT_TRUE(amount->hasSelectedText());
        for (const QChar k : c.keys) {
            if (k == u'B')
                QTest::keyClick(amount, Qt::Key_Backspace);
            else
                QTest::keyClick(amount, char(k.unicode()));
        }
        EXPECT_EQ(amount->text(), c.expected);
    }
    // "select all, type 40" saves 40
    amount->setText(u"35.50"_s);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    typeText(amount, u"40"_s);
    pickCategory(u"mc"_s);
    click(u"Button3");
    EXPECT_EQ(scalar(u"select s_jine from s_shouru"_s).toDouble(), 40.0);
}

// The largest amount with cents goes through the store and back into the editor
// digit for digit, and saves again unchanged.
TEST_P(EditorTest, LargestAmountRoundTripsExactly)
{
    const QString largest = u"999999999999.99"_s;
    open();
    pickCategory(u"mc"_s);
    edit(u"Edit1")->setText(largest);
    click(u"Button3");
    ASSERT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥"_s + largest);
    EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"金额"_s), u"￥"_s + largest);

    clickRow(u"DBGridEh1", 0);
    EXPECT_EQ(edit(u"Edit1")->text(), largest);
    click(u"Button3");
    EXPECT_TRUE(messages.isEmpty());
    clickRow(u"DBGridEh1", 0);
    EXPECT_EQ(edit(u"Edit1")->text(), largest);
}

// The picker is worked from the category text: Up and Down move, Enter picks and
// hands the focus to the amount, Esc closes without a pick.
TEST_P(EditorTest, PickerKeys)
{
    struct Case
    {
        const char *name;
        QList<Qt::Key> keys;
        int pickedRow; // -1: nothing picked
    };
    const Case cases[] = {
        {"Enter takes the first row", {Qt::Key_Return}, 0},
        {"Down, Enter takes the second", {Qt::Key_Down, Qt::Key_Enter}, 1},
        {"Down, Down, Up, Enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, 1},
        {"Up on the first row stays there", {Qt::Key_Up, Qt::Key_Return}, 0},
        {"Esc closes without a pick", {Qt::Key_Escape}, -1},
    };
    open();
    QLineEdit *category = edit(u"Edit3");
    QWidget *picker = box(u"GroupBox5");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        category->clear();
        category->setFocus();
        QTest::mouseClick(category, Qt::LeftButton); // every category of the page
        ASSERT_FALSE(picker->isHidden());
        ASSERT_GE(grid(u"DBGridEh2")->model()->rowCount(), 2);
        const QString expected
            = c.pickedRow < 0 ? QString() : grid(u"DBGridEh2")->cellText(c.pickedRow, u"项目"_s);
        for (Qt::Key k : c.keys)
            QTest::keyClick(category, k);
        EXPECT_TRUE(picker->isHidden());
        EXPECT_EQ(category->text(), expected);
        if (c.pickedRow >= 0) {
            EXPECT_EQ(page->pickedCategory(), std::optional<qint64>(categoryId(expected)));
            EXPECT_EQ(page->focusWidget(), edit(u"Edit1"));
            // the amount there is selected: what is typed next replaces it
            EXPECT_EQ(edit(u"Edit1")->selectedText(), edit(u"Edit1")->text());
        } else {
            EXPECT_EQ(page->pickedCategory(), std::nullopt);
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A click anywhere but the picker and its category text closes the picker.
TEST_F(EditorTest, PickerClosesOnAClickElsewhere)
{
    open();
    QWidget *picker = box(u"GroupBox5");
    typeText(edit(u"Edit3"), u"m"_s);
    ASSERT_FALSE(picker->isHidden());
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(edit(u"Edit3"), Qt::LeftButton);
    EXPECT_FALSE(picker->isHidden());
    QTest::mouseClick(edit(u"Edit2"), Qt::LeftButton);
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(edit(u"Edit3")->text(), u"m"_s);
}

// Ctrl+S saves as "保存" does, from whichever control of the page has the focus.
TEST_P(EditorTest, CtrlSSaves)
{
    open();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const char16_t *controls[] = {u"Edit1", u"Edit2"};
    for (const char16_t *name : controls) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        database.db().exec(u"delete from s_shouru"_s);
        pickCategory(u"mc"_s);
        typeAmount(u"6"_s);
        edit(name)->setFocus();
        QTest::keyClick(edit(name), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(entries(), 1);
        EXPECT_FALSE(box(u"GroupBox7")->isHidden());
        EXPECT_EQ(listRows(), 1);
    }
    // a refusal is the same as the button's
    QTest::keyClick(edit(u"Edit2"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::RetypeCategory});
}

TEST_P(EditorTest, BudgetPanelWithAndWithoutBudgetRow)
{
    const qint64 food = categoryId(u"食品酒水"_s);
    database.db().exec(u"update s_yushuan set y_money=500 where f_id=:f"_s, {{u"f"_s, food}});
    addEntry(u"买菜"_s, u"30.5"_s, QDate(2012, 3, 1), u""_s);
    addEntry(u"烟酒茶"_s, u"5.3"_s, QDate(2012, 3, 31), u""_s);
    addEntry(u"买菜"_s, u"99"_s, QDate(2012, 2, 29), u""_s); // another month
    open();
    auto *panel = child<ledger::InfoPanel>(u"GroupBox3");
    pickCategory(u"mc"_s);
    EXPECT_EQ(panel->titleText(), u"食品酒水"_s);
    EXPECT_EQ(panel->firstText(), u"500"_s);
    EXPECT_EQ(panel->secondText(), u"35.8"_s);
    EXPECT_EQ(panel->thirdText(), u"464.2"_s);

    // typing alone leaves the panel; only a pick refreshes it
    database.db().exec(u"delete from s_yushuan where f_id=:f"_s, {{u"f"_s, food}});
    edit(u"Edit3")->setText(u"买"_s);
    EXPECT_EQ(panel->firstText(), u"500"_s);
    clickRow(u"DBGridEh2", 0);
    EXPECT_EQ(panel->firstText(), u"0"_s);
    EXPECT_EQ(panel->thirdText(), u"-35.8"_s);

    // a top category without spending
    pickCategory(u"药品"_s);
    EXPECT_EQ(panel->titleText(), u"医疗保健"_s);
    EXPECT_EQ(panel->secondText(), u"0"_s);
}

TEST_P(EditorTest, IncomePageInJanuaryComparesWithDecember)
{
    clock.set(QDateTime(QDate(2013, 1, 15), QTime(8, 0)));
    addEntry(u"工资"_s, u"5000"_s, QDate(2012, 12, 31), u""_s, store::EntryClass::Income);
    addEntry(u"奖金"_s, u"200.5"_s, QDate(2012, 12, 1), u""_s, store::EntryClass::Income);
    addEntry(u"工资"_s, u"5100"_s, QDate(2013, 1, 15), u""_s, store::EntryClass::Income);
    addEntry(u"工资"_s, u"999"_s, QDate(2013, 1, 16), u""_s,
             store::EntryClass::Income);                    // after the entry date
    addEntry(u"买菜"_s, u"77"_s, QDate(2013, 1, 2), u""_s); // expenditure
    open(false);
    auto *panel = child<ledger::InfoPanel>(u"GroupBox3");
    EXPECT_EQ(panel->title(), u"本月比上月增长"_s);
    EXPECT_EQ(panel->titleText(), u"收入增长"_s);
    EXPECT_EQ(panel->firstText(), u"5100"_s);
    EXPECT_EQ(panel->secondText(), u"5200.5"_s);
    EXPECT_EQ(panel->thirdText(), u"-100.5"_s);
}

TEST_P(EditorTest, IncomePageDiffersWhereItShould)
{
    open(false);
    const QList<QLabel *> labels = box(u"GroupBox1")->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == u"收款人"_s; }));
    // typing lists second-level income rows by their own class
    typeText(edit(u"Edit3"), u"gz"_s);
    ASSERT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 1);
    EXPECT_EQ(grid(u"DBGridEh2")->cellText(0, u"项目"_s), u"工资"_s);
    edit(u"Edit3")->setText(u"mc"_s); // an expenditure code
    EXPECT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 0);
    // the click list holds every income category, the top choice one top category
    QTest::mouseClick(edit(u"Edit3"), Qt::LeftButton);
    EXPECT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 9);
    combo(u"DBLookupComboboxEh3")->setCurrentIndex(1); // 其他收入
    EXPECT_EQ(grid(u"DBGridEh2")->model()->rowCount(), 5);

    pickCategory(u"gz"_s);
    typeAmount(u"100"_s);
    click(u"Button3");
    EXPECT_EQ(scalar(u"select f_class from s_shouru"_s).toString(), u"S"_s);
    EXPECT_EQ(listRows(), 1);
}

// The top-category choice and the picker keep their order when a category is changed
// (a server book would otherwise list a changed row last).
TEST_P(EditorTest, CategoryListsKeepTheirOrderAfterAChange)
{
    open(false);
    auto *tops = combo(u"DBLookupComboboxEh3");
    ASSERT_GE(tops->count(), 2);
    const QString firstTop = tops->itemText(0);
    QTest::mouseClick(edit(u"Edit3"), Qt::LeftButton);
    ASSERT_GE(grid(u"DBGridEh2")->model()->rowCount(), 2);
    const QString firstPick = grid(u"DBGridEh2")->cellText(0, u"项目"_s);
    for (const QString &name : {firstTop, firstPick})
        database.db().exec(u"update s_fenlei set f_name=f_name where f_name=:n"_s,
                           {{u"n"_s, name}});
    open(false);
    EXPECT_EQ(combo(u"DBLookupComboboxEh3")->itemText(0), firstTop);
    QTest::mouseClick(edit(u"Edit3"), Qt::LeftButton);
    EXPECT_EQ(grid(u"DBGridEh2")->cellText(0, u"项目"_s), firstPick);
}

TEST_F(EditorTest, SavedNoticeGoesAwayByItselfOrOnClick)
{
    open();
    pickCategory(u"mc"_s);
    typeAmount(u"1"_s);
    click(u"Button3");
    QWidget *notice = box(u"GroupBox7");
    ASSERT_FALSE(notice->isHidden());
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_TRUE(notice->isHidden());

    pickCategory(u"mc"_s);
    typeAmount(u"2"_s);
    click(u"Button3");
    ASSERT_FALSE(notice->isHidden());
    QTest::qWait(1500);
    EXPECT_FALSE(notice->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(notice->isHidden(), 2000);
}

// Every save and delete on the page moves the information panel and the seven-day
// chart along with it, on both pages; a delete also empties the editor.
TEST_P(EditorTest, PanelAndChartFollowSavesAndDeletes)
{
    const auto lastBar = [this] {
        auto *view = child<QChartView>(u"DBChart1");
        auto *series = qobject_cast<QBarSeries *>(view->chart()->series().value(0));
        if (!series || series->barSets().isEmpty() || series->barSets().front()->count() == 0)
            return -1.0;
        QBarSet *set = series->barSets().front();
        return set->at(set->count() - 1);
    };
    struct Case
    {
        const char *name;
        bool expenditure;
        QString code;
        QString amount;
        QString firstAfterSave;  // 本月收入 / 本月预算金额
        QString secondAfterSave; // 上月收入 / 实际金额
    };
    const Case cases[] = {
        {"income", false, u"gz"_s, u"8000"_s, u"8000"_s, u"0"_s},
        {"expenditure", true, u"mc"_s, u"35.5"_s, u"0"_s, u"35.5"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        database.db().exec(u"delete from s_shouru"_s);
        open(c.expenditure);
        auto *panel = child<ledger::InfoPanel>(u"GroupBox3");
        pickCategory(c.code);
        typeAmount(c.amount);
        click(u"Button3");
        ASSERT_EQ(entries(), 1);
        EXPECT_EQ(panel->firstText(), c.firstAfterSave);
        EXPECT_EQ(panel->secondText(), c.secondAfterSave);
        EXPECT_EQ(lastBar(), c.amount.toDouble());

        clickRow(u"DBGridEh1", 0);
        messages.answer(true);
        click(u"Button2");
        ASSERT_EQ(entries(), 0);
        EXPECT_EQ(panel->firstText(), u"0"_s);
        EXPECT_EQ(panel->secondText(), u"0"_s);
        EXPECT_NE(lastBar(), c.amount.toDouble());
        // back to a new entry: nothing of the deleted one is left to save again
        EXPECT_EQ(page->mode(), Mode::Add);
        EXPECT_TRUE(edit(u"Edit1")->text().isEmpty());
        EXPECT_TRUE(edit(u"Edit3")->text().isEmpty());
        EXPECT_TRUE(box(u"GroupBox5")->isHidden());
    }
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {});
}

// After a save the list, the panel and the chart are read at once: on a server book
// in one round trip. The save's six: its undo step's three, the entry (written and
// committed in one), that reading, and the category picker emptied for the next entry.
// Read one by one they took five. (The page's first save also asks once what the
// entry table's key is.)
TEST_P(EditorTest, ASaveReadsTheListPanelAndChartInOneRoundTrip)
{
    if (GetParam() != Engine::Server)
        GTEST_SKIP() << "round trips are a server book's";
    open();
    for (int save = 1; save <= 2; ++save) {
        pickCategory(u"mc"_s);
        typeAmount(u"12"_s);
        QByteArray trace;
        const int trips = testsupport::roundTripsOf(
            database.db(), [&] { click(u"Button3"); }, &trace);
        if (save == 2) {
            EXPECT_EQ(trips, 6) << trace.constData();
        }
    }
    EXPECT_EQ(listRows(), 2);
    EXPECT_EQ(child<ledger::InfoPanel>(u"GroupBox3")->secondText(), u"24"_s);
}

// A panel that cannot be read is dropped without a word, as ever; the list and the
// chart that were to be read with it still show the save.
TEST_P(EditorTest, ASaveWhoseBudgetCannotBeReadStillShowsTheListAndChart)
{
    open();
    pickCategory(u"mc"_s);
    database.db().execNative(u"DROP TABLE s_yushuan"_s);
    typeAmount(u"35.5"_s);
    click(u"Button3");
    EXPECT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥35.50"_s);
    auto *view = child<QChartView>(u"DBChart1");
    auto *series = qobject_cast<QBarSeries *>(view->chart()->series().value(0));
    ASSERT_TRUE(series && !series->barSets().isEmpty());
    QBarSet *bars = series->barSets().front();
    EXPECT_EQ(bars->at(bars->count() - 1), 35.5);
    EXPECT_EQ(page->mode(), Mode::Add);
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {});
}

INSTANTIATE_TEST_SUITE_P(Engines, EditorTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
