// What the settings page's saves leave behind: the start page as stored, backup
// names, where the safety copies went, and members' edits kept until settled.
#include "settings_fixture.h"
#include "widgets/data_grid.h"
#include "widgets/pending_edits.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

using namespace settingstest;
using namespace Qt::StringLiterals;

namespace {

// The frame keeps the start-page code it is given, as the main window does.
class KeepingShell final : public widgets::ShellServices
{
public:
    QString code = u"4"_s;
    QString startPageCode() const override { return code; }
    void setStartPageCode(const QString &c) override { code = c; }
    store::AppSettings settings() const override
    {
        store::AppSettings s;
        s.databasePassword = password();
        return s;
    }
};

class SettingsSaves : public SettingsPage
{
protected:
    QStringList backups(const char *pattern) const
    {
        return QDir(QDir(database.dir()).filePath(u"backups"_s))
            .entryList({QString::fromLatin1(pattern)}, QDir::Files);
    }
    int nameColumn()
    {
        return control<widgets::DataGrid>("DBGridEh16")->query()->fieldIndex(u"用户名"_s);
    }
};

// Saved, then opened again in the same run: the page shows the new choice.
TEST_F(SettingsSaves, StartPageShowsTheSavedChoice)
{
    KeepingShell keeping;
    shell = &keeping;
    open();
    EXPECT_TRUE(control<QRadioButton>("r_4")->isChecked());
    control<QRadioButton>("r_5")->setChecked(true);
    click("Button4");
    EXPECT_EQ(keeping.code, u"5"_s);
    page.reset();
    open();
    EXPECT_TRUE(control<QRadioButton>("r_5")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("r_4")->isChecked());
}

// A name typed without an extension gets .bak; one with it keeps its name.
TEST_F(SettingsSaves, BackupNames)
{
    const std::pair<QString, QString> cases[] = {{u"家里"_s, u"家里.bak"_s},
                                                 {u"家里2.bak"_s, u"家里2.bak"_s},
                                                 {u"家里3.BAK"_s, u"家里3.BAK"_s}};
    open();
    for (const auto &[typed, stored] : cases) {
        SCOPED_TRACE(typed.toStdString());
        page->chooseBackupFile = [&] { return QDir(database.dir()).filePath(typed); };
        messages.clear();
        click("Button5");
        EXPECT_EQ(messages.texts(), QStringList {u"数据库备份成功!"_s});
        EXPECT_TRUE(QFile::exists(QDir(database.dir()).filePath(stored)));
        EXPECT_EQ(QDir(database.dir()).entryList({typed + u"*"_s}, QDir::Files),
                  QStringList {stored});
    }
}

// The wipe's warnings promise a copy, and its message names it.
TEST_F(SettingsSaves, WipeSaysWhereTheCopyWent)
{
    open();
    messages.answer(true);
    click("Button7");
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_FALSE(messages.texts().first().contains(u"无法恢复"_s));
    EXPECT_FALSE(control<QFrame>("Panel2")
                     ->findChild<QLabel *>(u"Label3"_s)
                     ->text()
                     .contains(u"无法恢复"_s));
    click("Button9");
    const QStringList copies = backups("fmy-*-before-wipe.bak");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(messages.texts().last(),
              u"操作成功，请重新打开软件！\n清空前的数据已另存为 backups/"_s + copies.first());
}

TEST_F(SettingsSaves, RestoreSaysWhereTheCopyWent)
{
    open();
    const QString backup = QDir(database.dir()).filePath(u"copy"_s);
    page->chooseBackupFile = [&] { return backup; };
    click("Button5");
    page->chooseRestoreFile = [&]() -> QString { return backup + u".bak"_s; };
    messages.clear();
    messages.answer(true);
    click("Button6");
    const QStringList copies = backups("fmy-*-before-restore.bak");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(messages.texts().last(),
              u"数据库还原成功，请重新登打开软件!\n还原前的数据已另存为 backups/"_s
                  + copies.first());
}

// 取消 of the save question keeps a typed member; settling it saves it.
TEST_F(SettingsSaves, MemberEditsWaitUntilSettled)
{
    open();
    click("Button1");
    auto *grid = control<widgets::DataGrid>("DBGridEh16");
    const int row = grid->query()->recordCount() - 1;
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(row, nameColumn()), u"小红"_s));
    messages.answer(false);
    click("Button3");
    EXPECT_TRUE(grid->query()->hasPendingChanges());
    EXPECT_EQ(text(database.db(), u"select count(*) from s_user"_s), u"1"_s);

    messages.clear();
    messages.answerSave(widgets::SaveChoice::Save);
    EXPECT_TRUE(widgets::settlePendingEdits(page.get(), messages));
    EXPECT_EQ(messages.texts(), QStringList {widgets::unsavedEditsQuestion()});
    EXPECT_EQ(text(database.db(), u"select count(*) from s_user"_s), u"2"_s);
}

} // namespace
