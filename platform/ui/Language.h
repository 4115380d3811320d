#pragma once

#include <QLocale>
#include <QString>

class QFileDialog;
class QTranslator;

namespace ui {

// Switches the language of every translatable form at run time: 1 Portuguese (the texts in the
// source), 2 Spanish, 3 English. Forms set their texts again when told (Form::retranslate); Qt's
// own dialogs and the calendar follow through Qt's translations and the default locale.
class LanguageDispatcher
{
public:
    static LanguageDispatcher &instance();
    ~LanguageDispatcher();

    int language() const { return m_language; }
    // Any value other than 2 or 3 gives Portuguese.
    void setLanguage(int language);
    static QString languageName(int language);  // "Portuguese", "Spanish", "English"
    // The locale of a language: pt_BR, es_ES, en_US.
    static QLocale localeOf(int language);
    // The compiled translations of Spanish and English (resource paths); the system sets its own.
    void setTranslations(const QString &spanish, const QString &english);
    // Takes the installed translations out of the application and frees them (library exit): the
    // texts are Portuguese again.
    void removeTranslations();

private:
    int m_language = 1;
    QString m_spanish;
    QString m_english;
    QTranslator *m_translator = nullptr;
    QTranslator *m_qtTranslator = nullptr;
};

// Makes a file dialog speak the chosen language too: Qt's own dialog, not the desktop's (which speaks the
// desktop's), whose file view writes dates and sizes in the language's locale (Qt's model writes them in
// the workstation's) and calls a folder by the word Qt's translations give its file dialog.
void localizeFileDialog(QFileDialog &dialog);

} // namespace ui
