#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace shell {

// A picture used as a button, with a hand cursor and a pressed picture.
class PictureButton final : public QAbstractButton
{
    Q_OBJECT
public:
    PictureButton(const QPixmap &normal, const QPixmap &pressed, QWidget *parent = nullptr);
    QSize sizeHint() const override { return m_normal.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

// A label that reacts to clicks: the navigation entries and links.
class ClickLabel final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setAlignment(Qt::Alignment a)
    {
        m_alignment = a;
        update();
    }
    void setTextColor(const QColor &c);
    QColor textColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor m_color = Qt::black;
};

} // namespace shell
