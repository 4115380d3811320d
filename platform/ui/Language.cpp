#include "Language.h"

#include <QCoreApplication>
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
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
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

void LanguageDispatcher::setLanguage(int language)
{
    if (language != 2 && language != 3)
        language = 1;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    m_language = language;
    // Every form takes its new texts now, not at some later turn of the event loop.
    struct Deliver
    {
        ~Deliver() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); }
    } deliver;
    if (language == 1)
        return;
    // The translations are compiled into the library as resources (:/i18n/norva_es.qm, norva_en.qm).
    auto *translator = new QTranslator;
    if (translator->load(language == 2 ? QStringLiteral(":/i18n/norva_es.qm") : QStringLiteral(":/i18n/norva_en.qm"))) {
        m_translator = translator;
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace ui
