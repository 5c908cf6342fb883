#pragma once

#include "store/money.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <cstdint>

namespace billimport {

// The app a bill comes from; each has its own columns, texts and states.
enum class BillSource { Alipay, WeChat };

// Which way a trade moved money, as the bill's 收/支 column says.
enum class TradeKind { Income, Expenditure, Neutral };

// One trade of a payment-app bill.
struct BillRecord
{
    int line = 0; // where it stands in the file (1-based; the sheet's row for a workbook)
    QDateTime time;
    TradeKind kind = TradeKind::Neutral;
    store::Money amount;
    QString counterparty;
    QString goods;
    QString method;      // payment method (收/付款方式, 支付方式)
    QString status;      // 交易状态, 当前状态
    QString orderNumber; // 交易订单号, 交易单号; trailing tabs and blanks trimmed
    QString appCategory; // the app's own category (交易分类, 交易类型)
};

// A row that could not be read whole; it is listed, never half-read.
struct MalformedRow
{
    int line = 0;
    QString reason;
};

struct Bill
{
    BillSource source = BillSource::Alipay;
    QVector<BillRecord> records;
    QVector<MalformedRow> malformed;
};

// Whether a trade really moved money: income or expenditure in a finished state.
// Neutral rows, closed trades and fully refunded payments did not.
bool movesMoney(BillSource source, const BillRecord &record);

// Why a row that moved no money is left out, in the user's words; empty when it moved money.
QString whyNotBooked(BillSource source, const BillRecord &record);

QString sourceName(BillSource source);

// "账单共 N 笔交易，读出 M 笔": the trades the bill held, the unread ones counted in.
QString readCount(const Bill &bill);

} // namespace billimport
