/*
 * Checks how engine errors become messages. refusalText maps schema constraint failures to the
 * program's own sentences. runGuarded shows a refused statement as a general error, with the
 * engine's text as details. describeError passes any other error through unchanged. The first test
 * works on message strings alone, the second runs real statements against a temporary database,
 * and the third feeds stored exceptions.
 */
#include "widgets/engine_refusal.h"
#include "widgets/guard.h"

#include "store/store_error.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using widgets::ScriptedMessageService;

namespace {

// One engine message, and the sentence refusalText must return for it.
struct Case
{
    const char *engine;
    const char *words; // empty: not a refusal of the schema
};

TEST(EngineRefusal, SchemaRefusalsInTheProgramsOwnWords)
{
    // Matching depends on the constraint kind and on the column or table.column named. Text in
    // front of the engine's words, as a store adds, is ignored. A column with no known display
    // name keeps its own name in the sentence.
    const Case cases[] = {
        {"CHECK constraint failed: s_jine is not a number", "对不起，金额必须是数字。"},
        {"CHECK constraint failed: zXmoney is not a number", "对不起，转账金额必须是数字。"},
        {"CHECK constraint failed: j_date is not a date", "对不起，日期不是有效的日期。"},
        {"CHECK constraint failed: f_name is longer than 50 characters",
         "对不起，类别名称不能超过50个字。"},
        {"CHECK constraint failed: z_other is longer than 255 characters",
         "对不起，备注不能超过255个字。"},
        {"CHECK constraint failed: f_name is empty", "对不起，类别名称不能为空。"},
        {"NOT NULL constraint failed: s_zhanghistory.zdate", "对不起，转账时间不能为空。"},
        {"NOT NULL constraint failed: s_fenlei.f_id", "对不起，上级类别不能为空。"},
        {"UNIQUE constraint failed: s_fenlei.f_name", "对不起，这个类别名称已经存在，请换一个。"},
        {"UNIQUE constraint failed: s_user.sys_name", "对不起，这个用户名已经存在，请换一个。"},
        {"UNIQUE constraint failed: z_zhanghu.z_name", "对不起，这个账户名称已经存在，请换一个。"},
        // a store's context before the engine's words
        {"保存失败：CHECK constraint failed: y_money is not a number",
         "对不起，预算金额必须是数字。"},
        // a column the program does not show keeps its name
        {"CHECK constraint failed: xmoney2 is not a number", "对不起，xmoney2必须是数字。"},
        // not refusals of the schema
        {"no such table: s_x", ""},
        {"database is locked", ""},
        {"near \"selec\": syntax error", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(widgets::refusalText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.words))
            << c.engine;
}

// What the engine really says for the refusals of the schema reaches the general
// error display in the program's words, with the engine's text as details.
TEST(EngineRefusal, RefusedStatementsReachTheDisplayTranslated)
{
    testsupport::TempDatabase database;
    // This row makes the later insert of the same name a duplicate.
    database.db().exec(QStringLiteral("insert into s_fenlei (f_name) values ('早餐')"));
    struct Statement
    {
        const char *sql;
        const char *words;
        const char *engine;
    };
    // The account name literal is 51 characters, one past the limit of 50. Inserting f_id alone
    // leaves f_name unset, so its NOT NULL refusal reads as the empty-name sentence. Details are
    // checked only for a fragment of the engine's text.
    const Statement cases[] = {
        {"insert into s_shouru (s_jine) values ('abc')", "对不起，金额必须是数字。",
         "s_jine is not a number"},
        {"insert into s_shouru (s_date) values ('2012-02-30')", "对不起，日期不是有效的日期。",
         "s_date is not a date"},
        {"insert into s_fenlei (f_name) values ('')", "对不起，类别名称不能为空。",
         "f_name is empty"},
        {"insert into s_fenlei (f_id) values (0)", "对不起，类别名称不能为空。", "NOT NULL"},
        {"insert into s_fenlei (f_name) values ('早餐')",
         "对不起，这个类别名称已经存在，请换一个。", "UNIQUE"},
        {"insert into z_zhanghu (z_name) values ('"
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四"
         "五六七八九十一')",
         "对不起，账户名称不能超过50个字。", "z_name is longer than 50"},
        {"insert into s_zhanghistory (zh1, zh2, zXmoney) values (1, 2, 5)",
         "对不起，转账时间不能为空。", "s_zhanghistory.zdate"},
    };
    for (const Statement &c : cases) {
        // Each statement gets a fresh service, so each refusal must produce exactly one message.
        ScriptedMessageService messages;
        // runGuarded catches the refusal and shows it through the service.
        widgets::runGuarded(messages, [&] { database.db().exec(QString::fromUtf8(c.sql)); });
        ASSERT_EQ(messages.messages().size(), 1) << c.sql;
        const auto &shown = messages.messages().front();
        EXPECT_EQ(shown.kind, ScriptedMessageService::Kind::GeneralError);
        EXPECT_EQ(shown.text, QString::fromUtf8(c.words)) << c.sql;
        EXPECT_TRUE(shown.details.contains(QString::fromUtf8(c.engine)))
            << c.sql << " -> " << shown.details.toStdString();
    }
}

TEST(EngineRefusal, OtherErrorsAreShownAsTheyAreWithoutDetails)
{
    // A StoreError that is not a schema refusal and a plain standard exception both keep their own
    // text and get no details.
    const std::exception_ptr errors[] = {
        std::make_exception_ptr(store::StoreError(store::StoreError::Kind::Statement,
                                                  QStringLiteral("no such table: s_x"))),
        std::make_exception_ptr(std::runtime_error("磁盘已满")),
    };
    const char *texts[] = {"no such table: s_x", "磁盘已满"};
    for (int i = 0; i < 2; ++i) {
        const widgets::ErrorReport report = widgets::describeError(errors[i]);
        EXPECT_EQ(report.text, QString::fromUtf8(texts[i]));
        EXPECT_TRUE(report.details.isEmpty());
    }
}

} // namespace
