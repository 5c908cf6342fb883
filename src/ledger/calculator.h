#pragma once

#include "store/class_letter.h"

#include <QString>

namespace ledger {

// What the amount calculator remembers. One set per page class lives as long as the
// process; a new page starts from it after a reset, which leaves chainOpen.
struct CalculatorState
{
    long double first = 0;  // left operand; the running result of a chain
    long double second = 0; // right operand of the last operation
    long double result = 0;
    int operation = 0;             // 0 none, 1 add, 2 subtract, 3 multiply, 4 divide
    bool startNew = false;         // the next digit replaces the amount text
    bool operandStored = false;    // first holds a value
    bool operatorLast = false;     // the last key was an operator
    bool equalsLast = false;       // the last key was "="
    bool operationEntered = false; // "=" has something to compute
    bool chainOpen = false;        // an operator was pressed and no "=" closed it yet
};

// The process-wide state of the pages of one class.
CalculatorState &sharedCalculatorState(store::EntryClass entryClass);

// The four-function calculator working on the text of the amount edit. Every key
// takes the text and leaves the new text in it. A key that needs the value of a text
// that is not a number throws std::runtime_error; flags set before that keep their
// new values.
class Calculator
{
public:
    enum Operation { None = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

    explicit Calculator(CalculatorState &state) : m_s(state) { }

    void reset(QString &amount);
    void digit(QString &amount, int d);
    void point(QString &amount);
    void backspace(QString &amount);
    void operate(QString &amount, int tag);
    void equals(QString &amount);

    const CalculatorState &state() const { return m_s; }

    static QString divideByZeroText();
    // The amount text as a number, as the keys read it.
    static long double valueOf(const QString &amount);

private:
    // Carries out the pending operation; false when it was a division by zero.
    bool compute(QString &amount);

    CalculatorState &m_s;
};

} // namespace ledger
