#pragma once

#include <QColor>
#include <QFont>

// The colours and the drawing face of the program's own pictures, so that the
// frame and the pages look like one program.
namespace widgets::palette {

inline const QColor Deep(0x2b, 0x5f, 0x8c); // captions, marks, strong text
inline const QColor Mid(0x3f, 0x7f, 0xb3);  // gradients towards Deep

// 黑体 at a pixel size, for text drawn into pictures.
inline QFont pictureFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace widgets::palette
