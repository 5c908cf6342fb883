/*
 * Carries out the amount calculator's keys on the amount text, keeping all memory in a
 * CalculatorState shared by every calculator of one entry class. Digits and the point edit the
 * text. An operator either stores the first operand or folds the pending operation into a running
 * result. "=" computes with the last operand and closes the chain, so pressing it again repeats
 * that operand. compute is the only place a result is written back as text.
 */
#include "calculator.h"

#include "widgets/formats.h"

#include <QRegularExpression>
#include <map>
#include <stdexcept>

namespace ledger {

CalculatorState &sharedCalculatorState(store::EntryClass entryClass)
{
    // One state per entry class, created zeroed by operator[] on first request; references handed
    // out stay valid because std::map never moves its nodes.
    static std::map<store::EntryClass, CalculatorState> states;
    return states[entryClass];
}

QString Calculator::divideByZeroText()
{
    return QStringLiteral("除数不能为0");
}

long double Calculator::valueOf(const QString &amount)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    // Only a plain decimal with an optional exponent passes, so text such as "abc" or the
    // division-by-zero message throws instead of reading as 0.
    bool ok = number.match(amount).hasMatch();
    const double value = ok ? amount.trimmed().toDouble(&ok) : 0;
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("“%1”不是有效的数字").arg(amount).toUtf8().toStdString());
    return value;
}

void Calculator::reset(QString &amount)
{
    amount = QStringLiteral("0");
    m_s.first = m_s.second = m_s.result = 0;
    m_s.operation = None;
    m_s.startNew = m_s.operandStored = m_s.operatorLast = m_s.equalsLast = false;
    m_s.operationEntered = false;
}

void Calculator::digit(QString &amount, int d)
{
    const QString text = QString::number(d);
    // Outside an operator chain, for example after "=", a digit starts fresh input, so a following
    // "=" finds nothing to compute.
    if (!m_s.chainOpen)
        m_s.operationEntered = false;
    if (m_s.startNew) {
        amount = text;
        m_s.startNew = false;
    } else if (amount == u"0") {
        amount = text;
    } else {
        amount += text;
    }
    m_s.operatorLast = false;
    m_s.equalsLast = false;
}

void Calculator::point(QString &amount)
{
    m_s.equalsLast = false;
    if (!amount.contains(u'.'))
        amount += u'.';
}

void Calculator::backspace(QString &amount)
{
    m_s.equalsLast = false;
    if (amount.size() == 1) {
        // A single character becomes "0" only when it reads as nonzero, so "0" stays as it is; a
        // lone "." does not match the pattern and throws.
        if (valueOf(amount) != 0)
            amount = QStringLiteral("0");
    } else {
        amount.chop(1);
    }
    m_s.operatorLast = false;
}

bool Calculator::compute(QString &amount)
{
    switch (m_s.operation) {
    case Add:
        m_s.result = m_s.first + m_s.second;
        break;
    case Subtract:
        m_s.result = m_s.first - m_s.second;
        break;
    case Multiply:
        m_s.result = m_s.first * m_s.second;
        break;
    case Divide:
        if (m_s.second == 0)
            return false;
        m_s.result = m_s.first / m_s.second;
        break;
    default:
        return true;
    }
    // first takes the result so the next operator chains from it. Example: for 2 + 3 *, the "*"
    // reads 3, computes 5, shows "5" and keeps first = 5.
    amount = widgets::formats::general(double(m_s.result));
    m_s.first = m_s.result;
    return true;
}

void Calculator::operate(QString &amount, int tag)
{
    m_s.startNew = true;
    m_s.operationEntered = true;
    m_s.chainOpen = true;
    // The first operator stores the left operand. A later operator computes the pending one,
    // unless it directly follows another operator, in which case it only replaces it. Example: for
    // 8 / 2 -, "/" stores 8, and "-" reads 2, shows 4 and leaves "-" pending.
    if (!m_s.operandStored) {
        m_s.first = valueOf(amount);
        m_s.operandStored = true;
    } else if (!m_s.operatorLast) {
        m_s.second = valueOf(amount);
        if (!compute(amount))
            amount = divideByZeroText();
    }
    m_s.operatorLast = true;
    m_s.operation = tag;
}

void Calculator::equals(QString &amount)
{
    if (m_s.operationEntered) {
        // A repeated "=" keeps the previous right operand: 5 + 3 = gives 8, and a second = gives
        // 11.
        if (!m_s.equalsLast)
            m_s.second = valueOf(amount);
        if (!compute(amount))
            amount = QStringLiteral("0");
        m_s.equalsLast = true;
        m_s.first = m_s.result;
        m_s.operatorLast = false;
    }
    m_s.startNew = true;
    m_s.operandStored = false;
    m_s.chainOpen = false;
}

} // namespace ledger
