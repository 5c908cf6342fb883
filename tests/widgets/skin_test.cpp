/*
 * Checks the application-wide setup: the skin bundle and its style sheet, font substitution, Qt's
 * own translations, the default locale, and the size of the file dialogs. All tests run on the one
 * QApplication, so tests that change it put things back. The style sheet is cleared by hand or by
 * a ProgramLook going out of scope, and the locale is restored by hand.
 */
#include "program_look.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using Kind = widgets::ScriptedMessageService::Kind;

namespace {

// The tests need the running QApplication, not just a core application.
QApplication &app()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

TEST(Skin, BundleNextToTheExecutableHoldsX4)
{
    QByteArray sheet;
    ASSERT_TRUE(widgets::GetSkin(QStringLiteral("x4"), sheet))
        << widgets::skinBundlePath().toStdString();
    EXPECT_TRUE(sheet.contains("QPushButton"));

    // A failed lookup empties the output, even when it held bytes before.
    QByteArray other("left over");
    EXPECT_FALSE(widgets::GetSkin(QStringLiteral("x5"), other));
    EXPECT_TRUE(other.isEmpty());
    // Only a bare skin name is accepted; a relative path, an empty name and a name with an
    // extension all fail.
    for (const QString &name : {QStringLiteral("../skins/x4"), QString(), QStringLiteral("x4.qss")})
        EXPECT_FALSE(widgets::GetSkin(name, other)) << name.toStdString();
}

TEST(Skin, LoadAppliesTheStyleSheet)
{
    widgets::ScriptedMessageService messages;
    EXPECT_TRUE(widgets::loadSkin(app(), messages));
    EXPECT_TRUE(app().styleSheet().contains(QStringLiteral("QTabBar::tab")));
    EXPECT_TRUE(messages.isEmpty());
    // The sheet is cleared so that later tests start unskinned.
    app().setStyleSheet(QString());
}

TEST(Skin, MissingOrBrokenBundleIsReportedOnceAndLeavesNoSkin)
{
    // One path names no file, and the other holds bytes that are not a resource bundle. Both must
    // give the same single notice and leave the sheet empty.
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("SkinBag.rcc"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a resource bundle");
    file.close();

    for (const QString &path : {dir.filePath(QStringLiteral("missing.rcc")), broken}) {
        widgets::ScriptedMessageService messages;
        EXPECT_FALSE(widgets::loadSkin(app(), messages, path));
        EXPECT_EQ(messages.messages(),
                  (QVector<widgets::ScriptedMessageService::Message> {
                      {Kind::Notice, QStringLiteral("调入皮肤文件时发生错误.")}}));
        EXPECT_TRUE(app().styleSheet().isEmpty());
    }
}

TEST(Fonts, NamedFacesResolveToInstalledFonts)
{
    // After substitution, each named face must resolve to one of its listed installed families at
    // 12 pixels.
    widgets::installFontSubstitutions();
    const struct
    {
        const char16_t *asked;
        QStringList installed;
    } cases[] = {
        {u"宋体", {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")}},
        {u"黑体", {QStringLiteral("WenQuanYi Micro Hei")}},
        {u"MS Sans Serif", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        {u"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {u"Arial Black", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
    };
    for (const auto &c : cases) {
        QFont font(QString::fromUtf16(c.asked));
        font.setPixelSize(12);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(c.installed.contains(family))
            << QString::fromUtf16(c.asked).toStdString() << " -> " << family.toStdString();
    }
    EXPECT_EQ(widgets::pageFont().pixelSize(), 12);
}

// Qt's own dialogs and menus speak Chinese like the pages: the file dialogs of backup
// and export, the print preview, the edit menu of every text box.
TEST(Translations, QtsOwnTextsAreChinese)
{
    // Three texts are checked only to differ from English; the folder name is checked exactly.
    ASSERT_TRUE(widgets::installQtTranslations(app()));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"));
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Paste"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
              QStringLiteral("文件夹"));
    EXPECT_NE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"),
              QStringLiteral("Print Preview"));
}

// Month and day names, in the pages and in Qt's own dialogs, come in Chinese whatever
// the desktop's language.
TEST(Translations, DefaultLocaleIsChinese)
{
    // Building and dropping a ProgramLook leaves its default locale behind, because the destructor
    // restores only the sheet, style and font. The test reads that locale, then puts the earlier
    // default back.
    const QLocale before;
    {
        const ProgramLook look;
    }
    const QLocale locale;
    QLocale::setDefault(before);
    EXPECT_EQ(locale.language(), QLocale::Chinese);
    EXPECT_EQ(locale.territory(), QLocale::China);
    EXPECT_EQ(locale.monthName(12, QLocale::ShortFormat), QStringLiteral("12月"));
}

// The file dialogs of backup, restore, export and import open wide enough for their
// columns, and the columns after the name fit their text.
TEST(FileDialogs, OpenWideWithFittedColumns)
{
    const ProgramLook look;
    QFileDialog dialog(nullptr, QStringLiteral("数据库备份"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    EXPECT_GE(dialog.width(), 760);
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // Column 0 holds the name and keeps its own sizing; every later column must size to its
    // contents.
    for (int column = 1; column < details->header()->count(); ++column)
        EXPECT_EQ(details->header()->sectionResizeMode(column), QHeaderView::ResizeToContents)
            << column;
}

} // namespace
