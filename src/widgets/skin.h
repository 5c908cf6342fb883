#pragma once

#include <QByteArray>
#include <QString>

class QApplication;

namespace widgets {

class MessageService;

// The skin bundle: a Qt binary resource holding the style sheets of the program's
// skins, next to the executable or in the installed data folder.
QString skinBundlePath();

// Fills buffer with the style sheet of the named skin from the bundle. False when
// the bundle is missing or unreadable or holds no such skin; buffer is then empty.
bool GetSkin(const QString &name, QByteArray &buffer);
bool GetSkin(const QString &name, QByteArray &buffer, const QString &bundlePath);

// Applies skin "x4" to the application. When it cannot be read the user is told
// "调入皮肤文件时发生错误." and the program runs unskinned. True when skinned.
bool loadSkin(QApplication &app, MessageService &messages,
              const QString &bundlePath = skinBundlePath());

} // namespace widgets
