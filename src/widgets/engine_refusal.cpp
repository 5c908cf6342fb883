/*
 * Turns the engine's constraint-failure messages into the program's own sentences. Two tables are
 * built once, on first use: captions keyed by lower-cased column name, and an ordered list of
 * patterns, each paired with a sentence template. refusalText tries the patterns in turn. It fills
 * the first match's template with the caption that fieldCaption finds for the captured column, and
 * with the captured number when the pattern has one.
 */
#include "engine_refusal.h"

#include <QHash>
#include <QRegularExpression>

namespace widgets {
namespace {

// The lambda runs only on the first call. Its result is kept as a function-local static for every
// later lookup.
const QHash<QString, QString> &captions()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // A qualified key such as "s_fenlei.f_id" sits beside the bare "f_id". fieldCaption tries
        // the whole name first, so the qualified entry wins for that table, and any other table's
        // "f_id" falls back to the bare caption.
        const char16_t *const pairs[][2] = {
            // entries
            {u"s_jine", u"金额"},
            {u"s_other", u"备注"},
            {u"s_date", u"日期"},
            {u"s_userid", u"收付款人"},
            {u"s_zhanghuid", u"账户"},
            {u"f_fenleiid", u"类别"},
            {u"f_class", u"收支类型"},
            // categories and budgets
            {u"f_id", u"类别"},
            {u"s_fenlei.f_id", u"上级类别"},
            {u"f_name", u"类别名称"},
            {u"f_pinyin", u"助记码"},
            {u"f_other", u"备注"},
            {u"y_money", u"预算金额"},
            {u"y_x", u"备注信息"},
            // members
            {u"sys_name", u"用户名"},
            {u"sys_pwd", u"密码"},
            // accounts
            {u"z_name", u"账户名称"},
            {u"z_qcje", u"起始金额"},
            {u"z_shouru", u"收入"},
            {u"z_zhichu", u"支出"},
            {u"z_jieru", u"借入"},
            {u"z_jiechu", u"借出"},
            {u"z_zhuanru", u"转入"},
            {u"z_zhuanchu", u"转出"},
            {u"z_yue", u"余额"},
            {u"z_other", u"备注"},
            // loans
            {u"j_class", u"借贷类型"},
            {u"j_date", u"日期"},
            {u"z_id", u"账户"},
            {u"j_chuMoney", u"金额"},
            {u"j_ruMoney", u"已还金额"},
            {u"j_yuMoney", u"未还金额"},
            {u"j_shoudate", u"预计回收期"},
            {u"j_jiege", u"借给"},
            {u"j_jiekuanren", u"借款人"},
            {u"j_other", u"备注"},
            // transfers
            {u"zh1", u"转出账户"},
            {u"zh2", u"转入账户"},
            {u"zdate", u"转账时间"},
            {u"zXmoney", u"转账金额"},
            {u"other", u"备注"},
            // diary and settings
            {u"n_date", u"日期"},
            {u"n_info", u"日记内容"},
            {u"daytxt", u"签名"},
            {u"skinx", u"起始页"},
        };
        // Keys are lower-cased here, and fieldCaption lower-cases its input, so lookups ignore
        // case. QHash::insert replaces, so a key listed twice would keep the later caption.
        for (const auto &p : pairs)
            m.insert(QString::fromUtf16(p[0]).toLower(), QString::fromUtf16(p[1]));
        return m;
    }();
    return map;
}

struct Rule
{
    // Only the "longer than" pattern has the second, numeric group.
    QRegularExpression pattern; // captures the column (maybe "table.column"), then a number
    const char16_t *words;      // %1 the field's caption, %2 the number
};

const QVector<Rule> &rules()
{
    // The group allows one optional "table." prefix. For example, "NOT NULL constraint failed:
    // s_fenlei.f_id" captures "s_fenlei.f_id". The patterns are not anchored, so the engine text
    // may carry more before or after the match.
    static const QString column = QStringLiteral("((?:\\w+\\.)?\\w+)");
    // The list is tried in order and the first match wins.
    static const QVector<Rule> list = {
        {QRegularExpression(
             QStringLiteral("CHECK constraint failed: %1 is not a number").arg(column)),
         u"对不起，%1必须是数字。"},
        {QRegularExpression(
             QStringLiteral("CHECK constraint failed: %1 is not a date").arg(column)),
         u"对不起，%1不是有效的日期。"},
        {QRegularExpression(
             QStringLiteral("CHECK constraint failed: %1 is longer than (\\d+) characters")
                 .arg(column)),
         u"对不起，%1不能超过%2个字。"},
        {QRegularExpression(QStringLiteral("CHECK constraint failed: %1 is empty").arg(column)),
         u"对不起，%1不能为空。"},
        {QRegularExpression(QStringLiteral("NOT NULL constraint failed: %1").arg(column)),
         u"对不起，%1不能为空。"},
        {QRegularExpression(QStringLiteral("UNIQUE constraint failed: %1").arg(column)),
         u"对不起，这个%1已经存在，请换一个。"},
    };
    return list;
}

} // namespace

QString fieldCaption(const QString &column)
{
    // The lookup uses the lower-cased name, but the fallbacks return the column as given, keeping
    // its case.
    const QString key = column.toLower();
    if (const auto it = captions().constFind(key); it != captions().constEnd())
        return *it;
    // For example, "T.Z_NAME" misses the whole key "t.z_name", then finds "z_name". An unknown
    // "t.foo" yields "foo", and an unknown bare name comes back unchanged.
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot >= 0) {
        if (const auto it = captions().constFind(key.mid(dot + 1)); it != captions().constEnd())
            return *it;
        return column.mid(dot + 1);
    }
    return column;
}

QString refusalText(const QString &engineText)
{
    for (const Rule &rule : rules()) {
        const QRegularExpressionMatch m = rule.pattern.match(engineText);
        if (!m.hasMatch())
            continue;
        // For example, "CHECK constraint failed: s_other is longer than 200 characters" first
        // fills %1 with the caption for s_other, then %2 with "200".
        QString text = QString::fromUtf16(rule.words).arg(fieldCaption(m.captured(1)));
        // Only the pattern with two groups gets a second arg() call.
        if (rule.pattern.captureCount() > 1)
            text = text.arg(m.captured(2));
        return text;
    }
    // An empty result tells the caller the text is none of these refusals.
    return {};
}

} // namespace widgets
