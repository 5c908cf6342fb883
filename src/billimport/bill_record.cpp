/*
 * Decides from a trade's kind and status, whose finished states differ per app, whether it moved
 * money and, if not, the reason shown to the user; it also names the app and counts a bill's
 * trades.
 */
#include "bill_record.h"

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

bool finished(BillSource source, const QString &status)
{
    if (source == BillSource::Alipay)
        return status == u"交易成功"_s || status == u"退款成功"_s;
    return status == u"支付成功"_s || status == u"已存入零钱"_s || status == u"已收钱"_s
        || status == u"对方已收钱"_s;
}

} // namespace

bool movesMoney(BillSource source, const BillRecord &record)
{
    return record.kind != TradeKind::Neutral && finished(source, record.status);
}

QString whyNotBooked(BillSource source, const BillRecord &record)
{
    if (record.kind == TradeKind::Neutral)
        return source == BillSource::Alipay ? u"不计收支"_s : u"中性交易"_s;
    // An unfinished trade is explained by its own status text, or by a generic phrase when the
    // status is empty.
    if (!finished(source, record.status))
        return record.status.isEmpty() ? u"未完成的交易"_s : record.status;
    return {};
}

QString sourceName(BillSource source)
{
    return source == BillSource::Alipay ? u"支付宝"_s : u"微信"_s;
}

QString readCount(const Bill &bill)
{
    // Malformed rows count toward the total, so 10 records and 2 malformed rows give "账单共 12
    // 笔交易，读出 10 笔".
    return u"账单共 %1 笔交易，读出 %2 笔"_s.arg(bill.records.size() + bill.malformed.size())
        .arg(bill.records.size());
}

} // namespace billimport
