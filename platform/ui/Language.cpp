#include "Language.h"

#include "platform/core/ScopeGuards.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

LanguageDispatcher &LanguageDispatcher::instance()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

LanguageDispatcher::~LanguageDispatcher()
{
    // The translations are the library's resources: none may stay installed in the host's application
    // once the library is unloaded.
    removeTranslations();
}

QString LanguageDispatcher::languageName(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral("Spanish");
    case 3:
        return QStringLiteral("English");
    default:
        return QStringLiteral("Portuguese");
    }
}

QLocale LanguageDispatcher::localeOf(int language)
{
    switch (language) {
    case 2:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

void LanguageDispatcher::setTranslations(const QString &spanish, const QString &english)
{
    m_spanish = spanish;
    m_english = english;
}

void LanguageDispatcher::removeTranslations()
{
    for (QTranslator **installed : {&m_translator, &m_qtTranslator}) {
        if (*installed) {
            if (QCoreApplication::instance())
                QCoreApplication::removeTranslator(*installed);
            delete *installed;
            *installed = nullptr;
        }
    }
    m_language = 1;
}

void LanguageDispatcher::setLanguage(int language)
{
    if (language != 2 && language != 3)
        language = 1;
    removeTranslations();
    m_language = language;
    // Every form takes its new texts now, not at some later turn of the event loop.
    const auto deliver = core::finally([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); });
    // Qt's own texts (calendar, standard dialogs and buttons) and the names of days and months follow
    // the workstation's language too; a workstation without Qt's translations keeps Qt's English.
    const QLocale locale = localeOf(language);
    QLocale::setDefault(locale);
    auto *qtTranslator = new QTranslator;
    if (qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(qtTranslator)) {
        m_qtTranslator = qtTranslator;
    } else {
        delete qtTranslator;
    }
    if (language == 1)
        return;
    // The translations are compiled into the library as resources.
    auto *translator = new QTranslator;
    if (translator->load(language == 2 ? m_spanish : m_english)) {
        m_translator = translator;
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

namespace {

// The columns of Qt's file system model: name, size, type, date modified.
class LocalizedFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return locale.formattedDataSize(files->size(source));
            break;
        case 2:
            if (files->isDir(source))
                return QCoreApplication::translate("QFileDialog", "Folder");
            break;
        case 3:
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void localizeFileDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new LocalizedFileModel(&dialog));
}

} // namespace ui
