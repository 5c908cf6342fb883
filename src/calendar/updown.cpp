/*
 * Provides a two-button stepper. Each button auto-repeats and calls step with +1 or -1, and step
 * clamps the new position to the range and emits positionChanged only when the position really
 * moves. setPosition and setRange clamp without emitting.
 */
#include "updown.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace calendar {

UpDown::UpDown(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // The buttons never take keyboard focus, so clicking them leaves focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setIconSize(QSize(7, 7));
        layout->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("Up"));
    m_down->setObjectName(QStringLiteral("Down"));
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    resize(17, 24);
}

void UpDown::setPosition(int position)
{
    // std::clamp needs minimum not above maximum.
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void UpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    setPosition(m_position);
}

void UpDown::step(int delta)
{
    // At a bound the clamped value equals the current one, so a click at position 100 with maximum
    // 100 emits nothing.
    const int next = std::clamp(m_position + delta, m_minimum, m_maximum);
    if (next == m_position)
        return;
    m_position = next;
    Q_EMIT positionChanged(m_position);
}

} // namespace calendar
