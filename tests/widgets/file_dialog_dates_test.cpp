// The times of last change in Qt's own file dialogs, in the program's format.
#include "program_look.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Qt writes them in the system's locale ("1 Dec 2026"): the dialogs of backup,
// restore, export and import show "2026-12-01 20:15:30" like every date of the program.
TEST(FileDialogs, TimesOfLastChangeInTheProgramsFormat)
{
    const ProgramLook look;
    QTemporaryDir folder;
    QFile file(folder.filePath(u"fmy-auto-2026-12-01.bak"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(20, 15, 30)),
                                 QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(nullptr, u"数据库还原"_s, folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(u"treeView"_s);
    ASSERT_NE(details, nullptr);
    const QAbstractItemModel *model = details->model();
    QModelIndex name;
    QTRY_VERIFY_WITH_TIMEOUT((name = model->index(0, 0, details->rootIndex())).isValid()
                                 && name.data().toString() == u"fmy-auto-2026-12-01.bak"_s,
                             5000);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), u"修改日期"_s);
    EXPECT_EQ(name.siblingAtColumn(3).data().toString(), u"2026-12-01 20:15:30"_s);
}

} // namespace
