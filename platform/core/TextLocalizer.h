#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace core {

// Translations of a control pack's built-in texts, read from an INI file that holds one section per
// language (in file order) of "Identifier=Text" lines. While inactive, or for a missing identifier,
// the built-in text stays.
class TextLocalizer
{
public:
    // Reads the file; raises core::Exception when it cannot be opened for reading.
    void loadFromFile(const QString &path);

    const QString &fileName() const { return m_fileName; }
    QStringList languages() const;
    int languageIndex() const { return m_index; }
    // Selects a language by its position, counted from 0 and limited to the last one.
    void setLanguageIndex(int index);
    QString language() const;

    bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    QString text(const QString &identifier, const QString &builtIn) const;

private:
    struct Language
    {
        QString name;
        QHash<QString, QString> texts;
    };
    QString m_fileName;
    std::vector<Language> m_languages;
    int m_index = -1;
    bool m_active = false;
};

} // namespace core
