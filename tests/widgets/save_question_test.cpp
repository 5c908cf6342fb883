// The question asked before unsaved edits would be dropped, in the program's own box.
#include "widgets/message_service.h"
#include "widgets/pending_edits.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using widgets::SaveChoice;

// Clicks the button of that text in the box once it shows; records the buttons seen.
void clickWhenShown(const QString &button, QStringList &seen)
{
    // The zero-delay timer runs once the modal loop of saveQuestion is spinning. If no message box
    // is active yet, the function schedules itself again until one is.
    QTimer::singleShot(0, qApp, [button, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            clickWhenShown(button, seen);
            return;
        }
        // seen is cleared first, so it holds the buttons of the last box found. It must outlive
        // this call, since the lambda keeps a reference to it.
        seen.clear();
        for (QAbstractButton *b : box->buttons())
            seen << b->text();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == button)
                b->click();
        }
    });
}

TEST(SaveQuestion, ThreeButtonsEachWithItsAnswer)
{
    const std::pair<QString, SaveChoice> cases[] = {{QStringLiteral("保存"), SaveChoice::Save},
                                                    {QStringLiteral("不保存"), SaveChoice::Discard},
                                                    {QStringLiteral("取消"), SaveChoice::Cancel}};
    widgets::BoxMessageService messages;
    for (const auto &[button, choice] : cases) {
        SCOPED_TRACE(button.toStdString());
        QStringList seen;
        clickWhenShown(button, seen);
        // saveQuestion blocks until the scheduled click answers it, and each caption maps to its
        // own SaveChoice.
        EXPECT_EQ(messages.saveQuestion(widgets::unsavedEditsQuestion()), choice);
        seen.sort();
        QStringList expected {QStringLiteral("保存"), QStringLiteral("不保存"),
                              QStringLiteral("取消")};
        expected.sort();
        // The captions are compared sorted, so only the set of three buttons is checked.
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
