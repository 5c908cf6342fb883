#pragma once

#include <QPixmap>
#include <QSize>

// The desktop's own pictures, drawn in code: calm blue cards with the captions of
// the figures laid over them, and the strip of the signature editor.
namespace reports::desktop_picture {

inline constexpr QSize PageSize(773, 486);
inline constexpr QSize EditorSize(758, 93);

// Where the figures sit; the captions are drawn to line up with them.
inline constexpr int FigureHeight = 20;

QPixmap background();
QPixmap editorStrip();

} // namespace reports::desktop_picture
