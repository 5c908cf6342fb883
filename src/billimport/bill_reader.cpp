#include "bill_reader.h"

#include "bill_error.h"
#include "csv.h"
#include "text_decoding.h"
#include "xlsx_sheet.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <optional>
#include <variant>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// Bills are small; anything far larger is not one. For a workbook this bounds what
// its parts inflate to.
constexpr qint64 MaxBillSize = 64 * 1024 * 1024;

// The most rows a bill may have after its header. The apps export a few thousand
// trades a year for a household; the bound keeps the rows read, and the list of
// those that cannot be, in proportion to a bill, whatever a file holds.
constexpr qsizetype MaxBillRows = 100000;

// The most records before the header. The apps write a dozen or two lines of
// preamble; a file without the header that far down is not a bill, and is refused
// without reading it to the end.
constexpr int MaxPreambleRows = 1000;

// A cell quoted in a reason is cut short: the reason stays one line, and rows that
// name the same long text do not each hold a copy of it.
QString quoted(const QString &text)
{
    constexpr qsizetype Shown = 40;
    if (text.size() <= Shown)
        return text;
    // Cut at a whole character: a surrogate pair or a mark stays with what it belongs to.
    qsizetype cut = Shown;
    while (cut > 1 && (text.at(cut).isLowSurrogate() || text.at(cut).isMark()))
        --cut;
    return text.left(cut) + u'…';
}

// Where each field of a trade stands in a bill's rows.
struct Columns
{
    BillSource source = BillSource::Alipay;
    int time = -1, kind = -1, amount = -1, counterparty = -1, goods = -1, method = -1, status = -1,
        order = -1, category = -1;
    int needed() const
    {
        return std::max({time, kind, amount, counterparty, goods, method, status, order, category})
            + 1;
    }
};

QString cell(const QStringList &fields, int column)
{
    if (column < 0 || column >= fields.size())
        return {};
    return fields.at(column).trimmed();
}

// The header row's columns, when the row is one of the two apps' headers.
std::optional<Columns> headerColumns(const QStringList &fields)
{
    // Most rows are not the header; they are told apart without a table of names.
    const auto hasName = [&](QStringView name) {
        return std::any_of(fields.cbegin(), fields.cend(),
                           [&](const QString &field) { return field.trimmed() == name; });
    };
    if (!hasName(u"交易时间") || !hasName(u"收/支"))
        return std::nullopt;
    QHash<QString, int> positions;
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields.at(i).trimmed();
        if (!name.isEmpty() && !positions.contains(name))
            positions.insert(name, i);
    }
    if (!positions.contains(u"交易时间"_s) || !positions.contains(u"收/支"_s))
        return std::nullopt;
    const auto column = [&](const QString &name) { return positions.value(name, -1); };
    Columns columns;
    columns.time = column(u"交易时间"_s);
    columns.kind = column(u"收/支"_s);
    columns.counterparty = column(u"交易对方"_s);
    if (positions.contains(u"交易订单号"_s)) {
        columns.source = BillSource::Alipay;
        columns.amount = column(u"金额"_s);
        columns.goods = column(u"商品说明"_s);
        columns.method = column(u"收/付款方式"_s);
        columns.status = column(u"交易状态"_s);
        columns.order = column(u"交易订单号"_s);
        columns.category = column(u"交易分类"_s);
    } else if (positions.contains(u"交易单号"_s)) {
        columns.source = BillSource::WeChat;
        columns.amount = column(u"金额(元)"_s);
        columns.goods = column(u"商品"_s);
        columns.method = column(u"支付方式"_s);
        columns.status = column(u"当前状态"_s);
        columns.order = column(u"交易单号"_s);
        columns.category = column(u"交易类型"_s);
    } else {
        return std::nullopt;
    }
    if (columns.amount < 0 || columns.order < 0 || columns.status < 0)
        return std::nullopt;
    return columns;
}

// "2024-03-28 23:02:22", the form both apps write; read digit by digit, since
// a bill has thousands of them.
std::optional<QDateTime> parseIsoTime(QStringView text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' '
        || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            if (!text[i].isDigit())
                return -1;
            value = value * 10 + text[i].digitValue();
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDateTime> parseTime(const QString &text)
{
    if (const auto time = parseIsoTime(text))
        return time;
    for (const QString &format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy/M/d H:mm:ss"_s,
                                  u"yyyy-MM-dd HH:mm"_s, u"yyyy/M/d H:mm"_s}) {
        const QDateTime time = QDateTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    // A workbook's date cell holds a day number.
    bool ok = false;
    const double days = text.toDouble(&ok);
    if (ok && days > 1 && days < 2958466) // up to the year 9999
        return fromSpreadsheetDay(days);
    return std::nullopt;
}

std::optional<store::Money> parseAmount(QString text)
{
    text.remove(u'¥');
    text.remove(u'￥');
    text.remove(u',');
    text.remove(u' ');
    const auto amount = store::Money::parse(text);
    if (!amount || *amount < store::Money())
        return std::nullopt;
    return amount;
}

// The apps write "/" where a field has no value.
QString textField(const QStringList &fields, int column)
{
    const QString text = cell(fields, column);
    return text == u"/" ? QString() : text;
}

bool blank(const QStringList &fields)
{
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A closing line of the bill (dashes or notes in the first field only), not a trade.
bool trailer(const QStringList &fields)
{
    for (int i = 1; i < fields.size(); ++i) {
        if (!fields.at(i).trimmed().isEmpty())
            return false;
    }
    return true;
}

// One trade, or the reason it cannot be read.
std::variant<BillRecord, QString> readTrade(const Columns &columns, const CsvRow &row)
{
    const QStringList &fields = row.fields;
    if (fields.size() < columns.needed())
        return u"这一行只有 %1 列，应有 %2 列"_s.arg(fields.size()).arg(columns.needed());
    BillRecord record;
    record.line = row.line;
    const auto time = parseTime(cell(fields, columns.time));
    if (!time)
        return u"交易时间“%1”无法识别"_s.arg(quoted(cell(fields, columns.time)));
    record.time = *time;
    const QString kind = cell(fields, columns.kind);
    if (kind == u"收入")
        record.kind = TradeKind::Income;
    else if (kind == u"支出")
        record.kind = TradeKind::Expenditure;
    else if (kind == u"不计收支" || kind == u"/" || kind.isEmpty())
        record.kind = TradeKind::Neutral;
    else
        return u"收/支“%1”无法识别"_s.arg(quoted(kind));
    const auto amount = parseAmount(cell(fields, columns.amount));
    if (!amount)
        return u"金额“%1”不是有效的金额"_s.arg(quoted(cell(fields, columns.amount)));
    // What the entry editor would refuse is not a trade either.
    if (amount->units() > store::Money::BoundYuan * store::Money::Scale)
        return u"金额“%1”太大，不能超过一万亿元"_s.arg(quoted(cell(fields, columns.amount)));
    if (*amount == store::Money())
        return u"金额“%1”为零"_s.arg(quoted(cell(fields, columns.amount)));
    if (amount->units() < store::Money::Scale / 100)
        return u"金额“%1”不足一分"_s.arg(quoted(cell(fields, columns.amount)));
    record.amount = *amount;
    record.counterparty = textField(fields, columns.counterparty);
    record.goods = textField(fields, columns.goods);
    record.method = textField(fields, columns.method);
    record.status = textField(fields, columns.status);
    record.orderNumber = textField(fields, columns.order);
    record.appCategory = textField(fields, columns.category);
    if (record.orderNumber.isEmpty())
        return u"没有交易单号"_s;
    return record;
}

// Reads a bill row by row, keeping only the header's columns, the trades and the
// rows that cannot be read.
class BillRows
{
public:
    void add(const CsvRow &row)
    {
        if (!m_columns) {
            m_columns = headerColumns(row.fields);
            if (m_columns)
                m_bill.source = m_columns->source;
            else if (++m_preambleRows > MaxPreambleRows)
                throw noHeader();
            return;
        }
        if (blank(row.fields))
            return;
        if (++m_rows > MaxBillRows)
            throw BillError(u"账单超过 %1 行，不像一个家庭的支付宝或微信账单；"
                            u"请在支付宝或微信里分几段时间导出，再分别导入"_s.arg(MaxBillRows));
        if (row.unterminated) {
            m_bill.malformed.push_back({row.line, u"引号没有闭合，这一行不完整"_s});
            return;
        }
        if (trailer(row.fields) && row.fields.first().trimmed().startsWith(u'-'))
            return;
        auto trade = readTrade(*m_columns, row);
        if (auto *record = std::get_if<BillRecord>(&trade))
            m_bill.records.push_back(std::move(*record));
        else
            m_bill.malformed.push_back({row.line, std::get<QString>(trade)});
    }

    Bill finish()
    {
        if (!m_columns)
            throw noHeader();
        return std::move(m_bill);
    }

private:
    static BillError noHeader()
    {
        return BillError(
            u"找不到账单的表头（交易时间、收/支、金额……）：这不是支付宝或微信导出的账单"_s);
    }

    std::optional<Columns> m_columns;
    Bill m_bill;
    qsizetype m_rows = 0;
    int m_preambleRows = 0;
};

} // namespace

Bill readBillRows(const CsvText &text)
{
    BillRows bill;
    for (const CsvRow &row : text.rows)
        bill.add(row);
    return bill.finish();
}

Bill readBill(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BillError(u"无法打开文件 %1：%2"_s.arg(path, file.errorString()));
    if (file.size() > MaxBillSize)
        throw BillError(u"文件过大，不是支付宝或微信导出的账单"_s);
    BillRows bill;
    const QByteArray head = file.peek(4);
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        readFirstSheet(path, MaxBillSize, [&](CsvRow &&row) { bill.add(row); });
        return bill.finish();
    }
    std::optional<QString> text;
    {
        // The bytes go as soon as they are decoded, before the rows are read.
        const QByteArray bytes = file.readAll();
        file.close();
        if (bytes.contains('\0'))
            throw BillError(u"文件不是文本账单，也不是 Excel 工作簿（.xlsx）"_s);
        text = decodeBillText(bytes);
    }
    if (!text)
        throw BillError(u"文件的文字编码无法识别（应为 GBK 或 UTF-8）"_s);
    CsvReader rows(*text);
    while (const auto row = rows.next())
        bill.add(*row);
    return bill.finish();
}

} // namespace billimport
