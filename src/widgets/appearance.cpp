#include "appearance.h"

#include "formats.h"
#include "popups.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStyleFactory>
#include <QTranslator>
#include <QTreeView>

namespace widgets {

namespace {

// Qt's file model writes the time of last change in the system's locale ("13 Dec"),
// whatever the program's: the dialogs show it in the program's own format instead.
class FileTimesProxy final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        static constexpr int TimeColumn = 3;
        if (role == Qt::DisplayRole && index.column() == TimeColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return formats::dateTime(files->lastModified(mapToSource(index)));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own file dialog opens too narrow for its columns: sizes and file types were cut
// to "18…iB" and "备…件". It opens wide enough, and the columns after the name fit
// their text.
class FileDialogFitter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (!dialog)
            return false;
        if (!dynamic_cast<FileTimesProxy *>(dialog->proxyModel()))
            dialog->setProxyModel(new FileTimesProxy(dialog));
        dialog->resize(dialog->size().expandedTo(QSize(760, 460)));
        if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            QHeaderView *header = details->header();
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        return false;
    }
};

// Texts Qt's Chinese translations lack: the file type Qt 6 gives folders and drives
// in the file dialogs moved to a context the installed translations do not have.
class MissingQtTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("驱动器");
        if (qstrcmp(sourceText, "File") == 0)
            return QStringLiteral("文件");
        return QString();
    }
};

void installFileDialogFitting(QApplication &app)
{
    static QPointer<FileDialogFitter> fitter;
    if (fitter)
        return;
    fitter = new FileDialogFitter(&app);
    app.installEventFilter(fitter);
}

} // namespace

void installFontSubstitutions()
{
    // Ming (Song) faces first for 宋体, then a clear sans-serif face with every glyph.
    const QStringList song
        = {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
           QStringLiteral("Noto Serif CJK SC")};
    const QStringList hei = {QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")};
    const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList arial = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                               QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList arialBlack
        = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
           QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("黑体"), hei);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), hei);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arial);
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), arialBlack);
}

QFont pageFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

bool installQtTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    return QCoreApplication::installTranslator(translator);
}

void applyAppearance(QApplication &app)
{
    // Dates and amounts use the program's own fixed formats everywhere; names of
    // months and days come in Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installFontSubstitutions();
    installQtTranslations(app);
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setFont(pageFont());
    installPopupFitting(app);
    installFileDialogFitting(app);
}

} // namespace widgets
