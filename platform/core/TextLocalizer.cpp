/*
 * Parses a translation file into one table per section and answers lookups from the table that the
 * index selects. Loading switches the lookups off, so a caller must activate them afterwards to
 * get anything but built-in texts.
 */
#include "TextLocalizer.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace core {

void TextLocalizer::loadFromFile(const QString &path)
{
    m_active = false;
    m_fileName = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QCoreApplication::translate(
            "core::TextLocalizer", "Não foi possível abrir o arquivo \"%1\": %2").arg(path, file.errorString()));
    // Cleared only once the file is open: a failed load keeps the earlier languages and index,
    // inactive, under the new file name.
    m_languages.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_languages.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Only the first '=' splits, so "A=b=c" gives A the text "b=c". A repeated identifier
        // keeps its last text.
        if (eq > 0 && !m_languages.empty())
            m_languages.back().texts.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    m_index = m_languages.empty() ? -1 : 0;
}

QStringList TextLocalizer::languages() const
{
    QStringList names;
    for (const auto &l : m_languages)
        names << l.name;
    return names;
}

void TextLocalizer::setLanguageIndex(int index)
{
    // With three languages, 7 becomes 2 and -1 becomes 0.
    m_index = m_languages.empty() ? -1 : std::clamp(index, 0, int(m_languages.size()) - 1);
}

QString TextLocalizer::language() const
{
    return m_index < 0 ? QString() : m_languages[size_t(m_index)].name;
}

QString TextLocalizer::text(const QString &identifier, const QString &builtIn) const
{
    if (!m_active || m_index < 0)
        return builtIn;
    return m_languages[size_t(m_index)].texts.value(identifier, builtIn);
}

} // namespace core
