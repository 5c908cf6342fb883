// A bill import dialog over a starter book (the file unless told), with scripted
// messages and a fixed clock.
#pragma once

#include "billimport/import_dialog.h"
#include "hosted_page.h"
#include "store/clock.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

inline QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(BILL_TEST_DATA)).filePath(name);
}

class DialogFixture : public testing::Test
{
protected:
    explicit DialogFixture(testsupport::Engine engine = testsupport::Engine::File)
        : temp(engine) { }

    testsupport::TempDatabase temp;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(QDate(2024, 4, 2), QTime(9, 0))};
    billimport::BillImportDialog dialog {{temp.db(), messages, clock}};

    QPushButton *button(const char *name)
    {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }
};
