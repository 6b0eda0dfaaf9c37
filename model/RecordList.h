#pragma once
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// An ordered list of (key, record) pairs. Duplicates are allowed; a key search ignores letter case and
// the first match wins. Records are shared, so clearing or replacing a list never invalidates a record
// that someone still holds.
template <class T>
class RecordList {
public:
    using Ptr = std::shared_ptr<T>;
    using Entry = std::pair<QString, Ptr>;

    void Add(const QString& key, Ptr record) { entries.emplace_back(key, std::move(record)); }
    void Add(Ptr record)
    {
        QString key = record->ToString();
        entries.emplace_back(std::move(key), std::move(record));
    }
    void Clear() { entries.clear(); }
    void Reserve(std::size_t n) { entries.reserve(n); }

    // The first record whose key equals the text without regard to case; null when none.
    Ptr Find(const QString& key) const
    {
        for (const Entry& e : entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return e.second;
        return nullptr;
    }
    int IndexOf(const QString& key) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // The first record for which the predicate holds; null when none.
    Ptr FindIf(const std::function<bool(const T&)>& pred) const
    {
        for (const Entry& e : entries)
            if (pred(*e.second))
                return e.second;
        return nullptr;
    }
    // Removes every record for which the predicate holds, keeping the order of the rest.
    void RemoveIf(const std::function<bool(const T&)>& pred)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return pred(*e.second); }),
            entries.end());
    }
    void RemoveAt(int index) { entries.erase(entries.begin() + index); }
    void Replace(int index, Ptr record)
    {
        entries[static_cast<std::size_t>(index)] = Entry(record->ToString(), std::move(record));
    }

    int Count() const { return static_cast<int>(entries.size()); }
    bool IsEmpty() const { return entries.empty(); }
    const Ptr& At(int index) const { return entries[static_cast<std::size_t>(index)].second; }
    const QString& KeyAt(int index) const { return entries[static_cast<std::size_t>(index)].first; }

    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<Entry> entries;
};
