/*
 * Checks the boxes built by makeMessageBox under the program's look, and the fallback shown when a
 * link cannot be opened. Each box test builds a box, usually shows it and lets events run so the
 * layout settles. It then inspects the box's child widgets: the text label found by Qt's internal
 * object name, push buttons found by caption, and the details text edit. The cases cover wrapping
 * and width for texts of many lengths, captions with the default and escape buttons, plain-text
 * display, and a details button that toggles the engine's text without closing the box.
 */
#include "program_look.h"
#include "widgets/links.h"
#include "widgets/message_service.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using widgets::ScriptedMessageService;

namespace {

// The boxes as the program shows them: its font, style and skin.
class MessageBoxTest : public ::testing::Test
{
protected:
    // Every box test needs the skin loaded, because sizes are measured under its style sheet.
    void SetUp() override { ASSERT_TRUE(look.skinned()); }

    // QMessageBox names its text label qt_msgbox_label; this returns nullptr if no such label is
    // found.
    static QLabel *textLabel(QMessageBox &box)
    {
        return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    }

    // Returns the first push button whose caption equals text, or nullptr.
    static QPushButton *button(QMessageBox &box, const QString &text)
    {
        for (QPushButton *b : box.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    ProgramLook look;
};

TEST_F(MessageBoxTest, ShowsTheWholeTextWrappedAtAReadableWidth)
{
    const QString longest = QStringLiteral("对不起，该账户下有收支明细，不能直接删除。");
    const QString texts[] = {
        QStringLiteral("是否确定保存数据？"),
        longest,
        QStringLiteral("对不起，密码不正确，请你重新输入！"),
        longest.repeated(6),
        QStringLiteral("CHECK constraint failed: s_other is longer than 250 characters, "
                       "and the engine goes on saying so at some length"),
        widgets::linkFailedMessage(
            QUrl(QStringLiteral("http://www.pelora.example/help.html?id=gw"))),
        QStringLiteral("第一行\n第二行\n第三行"),
    };
    // The texts range from one short line to a sentence repeated six times. They also include a
    // long English engine message, a link failure text, and explicit line breaks.
    for (const QString &text : texts) {
        const auto box = widgets::makeMessageBox(nullptr, QMessageBox::Critical, text, false);
        box->show();
        QCoreApplication::processEvents();
        QLabel *label = textLabel(*box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        const QRect room = label->contentsRect();
        // The height limit of 10000 leaves width as the only constraint, so needed is the size the
        // text takes when wrapped at the label's width. Both its width and its height must fit
        // inside the label.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                               Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << text.toStdString();
        EXPECT_LE(needed.height(), room.height()) << text.toStdString();
        EXPECT_TRUE(box->rect().contains(label->geometry())) << text.toStdString();
        // Wide enough to read, narrow enough to sit inside the program's window.
        EXPECT_LE(box->width(), 600) << text.toStdString();
        box->hide();
    }
}

TEST_F(MessageBoxTest, ButtonsCaptionAndSelectableText)
{
    struct Case
    {
        bool withCancel;
        QStringList buttons;
        QString escape;
    };
    // Without Cancel, the only button, OK, is also the escape button. With Cancel, Esc maps to
    // Cancel while OK stays the default.
    const Case cases[] = {
        {false, {QStringLiteral("确定")}, QStringLiteral("确定")},
        {true, {QStringLiteral("确定"), QStringLiteral("取消")}, QStringLiteral("取消")},
    };
    for (const Case &c : cases) {
        const auto box = widgets::makeMessageBox(nullptr, QMessageBox::Question,
                                                 QStringLiteral("是否确定删除？"), c.withCancel);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("系统提示"));
        QStringList shown;
        for (QAbstractButton *b : box->buttons())
            shown << b->text();
        // Both lists are sorted before comparing, so only the set of captions is checked, not
        // their order.
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("确定"));
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->text(), c.escape);
        EXPECT_TRUE(textLabel(*box)->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
    // Markup in a text from the data is shown as typed.
    const auto box = widgets::makeMessageBox(nullptr, QMessageBox::Critical,
                                             QStringLiteral("<b>备注</b>"), false);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST_F(MessageBoxTest, DetailsWaitBehindTheirButton)
{
    const QString engine = QStringLiteral("CHECK constraint failed: s_jine is not a number");
    const auto box = widgets::makeMessageBox(
        nullptr, QMessageBox::Critical, QStringLiteral("对不起，金额必须是数字。"), false, engine);
    box->show();
    QCoreApplication::processEvents();
    QPushButton *details = button(*box, QStringLiteral("详细信息"));
    ASSERT_NE(details, nullptr);
    auto *text = box->findChild<QTextEdit *>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isVisible());

    // The first click shows the engine's text and relabels the button. The second click hides the
    // text and restores the caption, and Esc still maps to OK.
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_TRUE(box->isVisible()); // the box stays open
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->toPlainText(), engine);
    EXPECT_EQ(details->text(), QStringLiteral("隐藏详细信息"));

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(details->text(), QStringLiteral("详细信息"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("确定"));

    // Without details there is no such button.
    const auto plain = widgets::makeMessageBox(nullptr, QMessageBox::Critical,
                                               QStringLiteral("对不起，金额必须是数字。"), false);
    // When no details are passed, only the OK button remains.
    EXPECT_EQ(plain->findChildren<QPushButton *>().size(), 1);
}

TEST(Links, AnAddressThatCannotBeOpenedIsShownToCopy)
{
    const QUrl url(QStringLiteral("http://www.pelora.example/help.html?id=gw"));
    // openLink must call the opener exactly once with the URL and return its result. Only a failed
    // open is reported, as one error whose text carries the address so it can be copied.
    for (const bool opened : {true, false}) {
        ScriptedMessageService messages;
        QList<QUrl> asked;
        EXPECT_EQ(widgets::openLink(url, messages,
                                    [&](const QUrl &u) {
                                        asked << u;
                                        return opened;
                                    }),
                  opened);
        EXPECT_EQ(asked, QList<QUrl> {url});
        if (opened) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.texts(ScriptedMessageService::Kind::Error).size(), 1);
            EXPECT_TRUE(messages.texts().front().contains(url.toString()));
        }
    }
}

} // namespace
