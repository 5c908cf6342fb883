/*
 * Creates a new database file, makes its schema and writes the starting rows inside one
 * transaction. insertTree walks a category table, writing each top category and then its children
 * under the top's new row id. If anything throws after the file is created, the connection is
 * dropped, the file is removed and the exception is passed on.
 */
#include "starter_database.h"

#include "categories/quick_code.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/password_hash.h"
#include "store/schema.h"
#include "store/transaction.h"

#include <QFile>
#include <QStringList>

namespace starter {
namespace {

// A top category with the names of its children, one level deep.
struct TopCategory
{
    const char16_t *name;
    std::initializer_list<const char16_t *> children;
};

const TopCategory Expenditure[] = {
    {u"食品酒水", {u"早午晚餐", u"烟酒茶", u"水果零食", u"买菜"}},
    {u"居家物业", {u"日常用品", u"水电煤气", u"房租", u"物业管理", u"维修保养"}},
    {u"行车交通", {u"公共交通", u"打车租车", u"加油停车", u"车辆保养"}},
    {u"交流通讯", {u"手机话费", u"宽带上网", u"快递邮寄"}},
    {u"休闲娱乐", {u"运动健身", u"聚会请客", u"电影演出", u"旅游度假"}},
    {u"学习进修", {u"书报杂志", u"培训进修", u"学费"}},
    {u"人情往来", {u"送礼", u"孝敬长辈", u"红包礼金", u"慈善捐助"}},
    {u"医疗保健", {u"药品", u"门诊住院", u"保健"}},
    {u"衣服饰品", {u"衣服裤子", u"鞋帽包包", u"化妆饰品"}},
    {u"金融保险", {u"保险费", u"银行手续费", u"房贷还款", u"利息支出"}},
};

const TopCategory Income[] = {
    {u"职业收入", {u"工资", u"奖金", u"加班费", u"兼职收入"}},
    {u"其他收入", {u"利息收入", u"投资收益", u"礼金收入", u"中奖收入", u"其他进账"}},
};

const char16_t *const Accounts[] = {u"现金", u"银行卡", u"支付宝"};

void insertTree(store::Connection &db, const TopCategory *tops, size_t count,
                store::EntryClass entryClass)
{
    // The same class letter goes into f_class of every row, top and child alike.
    const QString cls = store::letter(entryClass);
    for (size_t i = 0; i < count; ++i) {
        const QString top = QString::fromUtf16(tops[i].name);
        // Tops get f_id 0 and no quick code; children store their parent's row id in f_id, so 0
        // marks a top row.
        db.exec(QStringLiteral("insert into s_fenlei (f_id, f_class, f_name) values (0, :c, :n)"),
                {{QStringLiteral("c"), cls}, {QStringLiteral("n"), top}});
        // Read right after the top's insert and before any child insert replaces it.
        const qint64 parent = db.lastInsertId();
        for (const char16_t *child : tops[i].children) {
            const QString name = QString::fromUtf16(child);
            db.exec(QStringLiteral("insert into s_fenlei (f_id, f_class, f_name, f_pinyin) "
                                   "values (:p, :c, :n, :q)"),
                    {{QStringLiteral("p"), parent},
                     {QStringLiteral("c"), cls},
                     {QStringLiteral("n"), name},
                     {QStringLiteral("q"), categories::makeQuickCode(name)}});
        }
    }
}

} // namespace

void createStarterDatabase(const QString &path, const QString &password)
{
    // Creation happens outside the try, so when it throws, for instance over an existing file, the
    // catch that deletes the file is not reached and that file stays.
    auto db = store::Connection::create(path, password);
    try {
        store::createSchema(*db);
        // The schema is made before the transaction opens, so the transaction covers only the data
        // rows; commit is reached only after every insert succeeds.
        store::Transaction transaction(*db);
        db->exec(QStringLiteral("insert into sys_sys (id, skinx, daytxt, isji) values (1, '1', "
                                ":t, 0)"),
                 {{QStringLiteral("t"), QStringLiteral("勤俭持家，细水长流。")}});
        db->exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (1, :n, :p)"),
                 {{QStringLiteral("n"), QStringLiteral("管理员")},
                  {QStringLiteral("p"), store::password::hash(QString())}});
        insertTree(*db, Expenditure, std::size(Expenditure), store::EntryClass::Expenditure);
        insertTree(*db, Income, std::size(Income), store::EntryClass::Income);
        // Picks the top rows (f_id=0) whose class letter is 'Z' and gives each a zero budget.
        db->exec(QStringLiteral("insert into s_yushuan (f_id, y_money) select id, 0 from "
                                "s_fenlei where f_id=0 and f_class='Z'"));
        for (const char16_t *account : Accounts) {
            // Every account starts with all eight amount columns at zero.
            db->exec(QStringLiteral("insert into z_zhanghu (z_name, z_qcje, z_shouru, z_zhichu, "
                                    "z_jieru, z_jiechu, z_zhuanru, z_zhuanchu, z_yue) values "
                                    "(:n, 0, 0, 0, 0, 0, 0, 0, 0)"),
                     {{QStringLiteral("n"), QString::fromUtf16(account)}});
        }
        transaction.commit();
    } catch (...) {
        // The connection is closed first, so the file is no longer held open when it is removed.
        db.reset();
        QFile::remove(path);
        throw;
    }
}

} // namespace starter
