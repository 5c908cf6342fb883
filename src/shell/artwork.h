#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

class QPainter;

namespace shell {

// The program's own pictures, drawn in code in one calm blue style.
namespace artwork {

void captionStrip(QPainter &p, const QRect &r);
void topBar(QPainter &p, const QRect &r);
void navigationBar(QPainter &p, const QRect &r);
void contentBackground(QPainter &p, const QRect &r);
void footer(QPainter &p, const QRect &r);
QPixmap loginBackground(const QSize &size);
// A picture button: the pressed look is a little darker.
QPixmap loginButton(const QString &text, const QSize &size, bool primary, bool pressed);

} // namespace artwork

// A panel whose background is one of the pictures above.
class PaintedPanel : public QWidget
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    PaintedPanel(Painter painter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Painter m_painter;
};

} // namespace shell
