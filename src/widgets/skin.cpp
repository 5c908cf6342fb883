/*
 * Reads one skin's style sheet out of a Qt binary resource bundle and applies it to the
 * application. GetSkin checks the name, reads the whole bundle file into memory, registers those
 * bytes under a fixed map root, reads the sheet from the resource path built on that root, then
 * unregisters the bytes, so nothing stays mapped after the call. loadSkin asks for skin "x4" and
 * on failure shows a notice and leaves the application's style sheet as it was.
 */
#include "skin.h"

#include "message_service.h"
#include "store/app_settings.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QResource>

namespace widgets {
namespace {

// Resources are mapped under this root only for the length of one GetSkin call, so a sheet's path
// reads ":<root>/skins/<name>.qss".
const QString MapRoot = QStringLiteral("/pelora-skin-bundle");

} // namespace

QString skinBundlePath()
{
    return store::programFilePath(QStringLiteral("SkinBag.rcc"));
}

bool GetSkin(const QString &name, QByteArray &buffer)
{
    return GetSkin(name, buffer, skinBundlePath());
}

bool GetSkin(const QString &name, QByteArray &buffer, const QString &bundlePath)
{
    buffer.clear();
    // A skin is a plain name inside the bundle, never a path.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    // Only letters, digits, '_' and '-', 1 to 32 of them, pass, so no '/' or '.' can steer the
    // lookup out of the skins folder: "x4" passes, "../x4" and "" fail.
    if (!plainName.match(name).hasMatch())
        return false;
    QFile file(bundlePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bundle = file.readAll();
    if (bundle.isEmpty())
        return false;
    // The registration reads these bytes in place, so bundle must stay alive until the
    // unregisterResource call below, which it does by staying in scope.
    const auto *data = reinterpret_cast<const uchar *>(bundle.constData());
    if (!QResource::registerResource(data, MapRoot))
        return false;
    QFile sheet(QLatin1Char(':') + MapRoot + QStringLiteral("/skins/") + name
                + QStringLiteral(".qss"));
    if (sheet.open(QIODevice::ReadOnly))
        buffer = sheet.readAll();
    sheet.close();
    QResource::unregisterResource(data, MapRoot);
    // A sheet that cannot be opened and a sheet that is empty both give false with an empty
    // buffer.
    return !buffer.isEmpty();
}

bool loadSkin(QApplication &app, MessageService &messages, const QString &bundlePath)
{
    QByteArray sheet;
    if (!GetSkin(QStringLiteral("x4"), sheet, bundlePath)) {
        messages.notice(QStringLiteral("调入皮肤文件时发生错误."));
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(sheet));
    return true;
}

} // namespace widgets
