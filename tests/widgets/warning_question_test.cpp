// The warning question: OK only when clicked, never by Enter or Esc.
#include "widgets/message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each case shows the warning question while a zero-delay timer, which fires inside the dialog's
// modal loop, finds the open box, records its icon and acts on it. Only the case that clicks the
// 确定 button expects true.
TEST(WarningQuestion, OnlyAClickOnOkSaysYes)
{
    const struct
    {
        const char *name;
        std::function<void(QMessageBox &)> act;
        bool expected;
    } cases[] = {
        {"Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Esc", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"click on 确定",
         [](QMessageBox &box) {
             // Clicks every button whose text is 确定. The check does not depend on the button's
             // role or on the order of the buttons.
             for (QAbstractButton *button : box.buttons()) {
                 if (button->text() == u"确定"_s)
                     button->click();
             }
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The lambda captures `c` and `icon` by reference; both outlive the modal loop in which it
        // runs.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            c.act(*box);
        });
        widgets::BoxMessageService messages;
        EXPECT_EQ(messages.warningQuestion(u"仍然打开这个账本吗？"_s), c.expected);
        // The icon is checked for every case, so the question must warn whichever way it is
        // answered.
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
}

} // namespace
