#pragma once

#include <QWidget>

class QToolButton;

namespace calendar {

// A pair of arrow buttons holding a position within a range, like a spin box
// without its text. A click moves the position by one and reports it.
class UpDown : public QWidget
{
    Q_OBJECT

public:
    explicit UpDown(QWidget *parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position); // silent
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Moves like a click on an arrow: +1 or -1, within the range.
    void step(int delta);

Q_SIGNALS:
    void positionChanged(int position);

private:
    QToolButton *m_up;
    QToolButton *m_down;
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 100;
};

} // namespace calendar
