#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace db {

// The values made from the most recently used texts, at most `capacity` of them; thread-safe. Values
// are handed out as copies (the Qt containers in them share their data), so dropping an entry never
// leaves a caller holding a dangling reference.
template <class Value>
class TextCache
{
public:
    explicit TextCache(qsizetype capacity) : m_capacity(capacity) {}

    std::optional<Value> find(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.constFind(text);
        if (found == m_index.cend())
            return std::nullopt;
        m_order.splice(m_order.begin(), m_order, found.value());
        return found.value()->second;
    }

    // Replaces the value an entry of the text holds (one made again, the old one being stale).
    void insert(const QString &text, const Value &value)
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_index.constFind(text); found != m_index.cend()) {
            found.value()->second = value;
            m_order.splice(m_order.begin(), m_order, found.value());
            return;
        }
        m_order.emplace_front(text, value);
        m_index.insert(text, m_order.begin());
        while (qsizetype(m_order.size()) > m_capacity) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_index = {};
        m_order.clear();
    }

    qsizetype size() const
    {
        std::lock_guard lock(m_mutex);
        return qsizetype(m_order.size());
    }

    qsizetype capacity() const { return m_capacity; }

private:
    using Entry = std::pair<QString, Value>;
    mutable std::mutex m_mutex;
    const qsizetype m_capacity;
    std::list<Entry> m_order;  // the most recently used first
    QHash<QString, typename std::list<Entry>::iterator> m_index;
};

} // namespace db
