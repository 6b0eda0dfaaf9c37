#pragma once
#include <QChar>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace RecordIndex {
// The hash of a text as the case-insensitive comparison sees it: every code point case-folded, so that two
// texts that compare equal without regard to case hash alike. The folded code points are taken three to a
// step, so that a list of long keys (GUIDs) is indexed at a fraction of a multiplication a character.
inline std::uint32_t FoldedHash(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    std::uint64_t hash = 0x84222325CBF29CE4ull;
    std::uint64_t group = 0;
    int filled = 0;
    while (p < end) {
        // Three ASCII characters, as keys mostly are, make their group at once; a letter's lower case is the
        // letter with bit 5 set.
        if (filled == 0 && end - p >= 3 && (p[0] | p[1] | p[2]) < 0x80) {
            auto folded = [](char16_t c) {
                return std::uint64_t(c) | (std::uint64_t(char16_t(c - u'A') < 26u) << 5);
            };
            hash = (hash ^ (folded(p[0]) | folded(p[1]) << 21 | folded(p[2]) << 42)) * 0x9E3779B97F4A7C15ull;
            p += 3;
            continue;
        }
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
                c = QChar::surrogateToUcs4(char16_t(c), *p++);
            c = QChar::toCaseFolded(c);
        }
        group |= std::uint64_t(c) << (21 * filled);
        if (++filled == 3) {
            hash = (hash ^ group) * 0x9E3779B97F4A7C15ull;
            group = 0;
            filled = 0;
        }
    }
    // The code points left over, marked by their number, and every bit mixed into the low ones that pick
    // a slot.
    hash = (hash ^ group ^ (std::uint64_t(filled) << 63)) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return std::uint32_t(hash ^ (hash >> 32));
}

// The hash of several texts compared exactly, each closed by a mark no text holds.
inline std::uint32_t ExactHash(std::initializer_list<QStringView> texts)
{
    std::uint32_t hash = 2166136261u;
    for (QStringView text : texts) {
        const char16_t* p = text.utf16();
        for (const char16_t* end = p + text.size(); p < end; ++p)
            hash = (hash ^ std::uint32_t(*p)) * 16777619u;
        hash = (hash ^ 0x110000u) * 16777619u;
    }
    return hash;
}

// A change of a list that is not an append takes a number never used before, so an index built for the
// list's former content is never mistaken for a current one.
inline std::uint64_t NextGeneration()
{
    static std::atomic<std::uint64_t> counter { 0 };
    return ++counter;
}

// Positions of a list's entries by hash, open addressing with linear probing. Entries are inserted in list
// order and never removed (a change rebuilds), so among entries of one hash the probe meets the earliest
// first: a look-up that takes the first match in probe order takes the first in list order.
class SlotTable {
public:
    void Reset(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        table.assign(capacity, Slot {});
        used = 0;
    }
    bool IsEmpty() const { return table.empty(); }
    void Insert(std::uint32_t hash, std::int32_t index)
    {
        if ((used + 1) * 2 > table.size())
            Grow();
        Place(hash, index);
        ++used;
    }
    // The first index in probe order whose slot has the hash and for which matches(index) holds; -1 when
    // none.
    template <class Matches> std::int32_t Find(std::uint32_t hash, Matches matches) const
    {
        if (table.empty())
            return -1;
        const std::size_t mask = table.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = table[at];
            if (slot.index < 0)
                return -1;
            if (slot.hash == hash && matches(slot.index))
                return slot.index;
        }
    }
    void Clear()
    {
        table.clear();
        used = 0;
    }
    // Asks for the memory where a look-up of the hash starts, so that several look-ups wait for it together.
    void Prefetch(std::uint32_t hash) const
    {
        if (!table.empty())
            __builtin_prefetch(&table[hash & (table.size() - 1)]);
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t index = -1;
    };
    void Place(std::uint32_t hash, std::int32_t index)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at].index >= 0)
            at = (at + 1) & mask;
        table[at] = { hash, index };
    }
    void Grow()
    {
        std::vector<Slot> old = std::move(table);
        // Re-placing in index order keeps the earliest entry of a hash first along its probe.
        std::sort(old.begin(), old.end(), [](const Slot& a, const Slot& b) { return a.index < b.index; });
        table.assign(std::max<std::size_t>(16, old.size() * 2), Slot {});
        for (const Slot& slot : old)
            if (slot.index >= 0)
                Place(slot.hash, slot.index);
    }
    std::vector<Slot> table;
    std::size_t used = 0;
};
} // namespace RecordIndex

// An ordered list of (key, record) pairs. Duplicates are allowed; a key search ignores letter case and
// the first match wins. Records are shared, so clearing or replacing a list never invalidates a record
// that someone still holds.
//
// Key searches answer from an index of the keys, built at the first search after a change and extended by
// appends, so a load or a download pays nothing for it. Lists and their searches belong to one thread.
template <class T> class RecordList {
public:
    using Ptr = std::shared_ptr<T>;
    using Entry = std::pair<QString, Ptr>;

    RecordList() = default;
    // A copy is a list of its own: field indexes of the target start again.
    RecordList(const RecordList& other)
        : entries(other.entries)
        , keyIndex(other.keyIndex)
        , indexed(other.indexed)
    {
    }
    RecordList& operator=(const RecordList& other)
    {
        if (this != &other) {
            entries = other.entries;
            keyIndex = other.keyIndex;
            indexed = other.indexed;
            generation = NextGeneration();
        }
        return *this;
    }
    RecordList(RecordList&& other) noexcept { *this = std::move(other); }
    RecordList& operator=(RecordList&& other) noexcept
    {
        if (this != &other) {
            entries = std::move(other.entries);
            keyIndex = std::move(other.keyIndex);
            indexed = other.indexed;
            generation = NextGeneration();
            other.Clear();
        }
        return *this;
    }

    void Add(const QString& key, Ptr record) { entries.emplace_back(key, std::move(record)); }
    void Add(Ptr record)
    {
        QString key = record->ToString();
        entries.emplace_back(std::move(key), std::move(record));
    }
    // Appends under a key whose FoldedHash was taken beforehand (on a load's helper thread), indexing it at
    // once while the index has every entry before it.
    void AddHashed(QString&& key, Ptr record, std::uint32_t hash)
    {
        entries.emplace_back(std::move(key), std::move(record));
        if (indexed + 1 == entries.size() && !keyIndex.IsEmpty())
            IndexNext(hash);
    }
    // Asks for the memory where the key index would place a key of this hash.
    void PrefetchKey(std::uint32_t hash) const { keyIndex.Prefetch(hash); }
    void Clear()
    {
        entries.clear();
        Changed();
    }
    void Reserve(std::size_t n) { entries.reserve(n); }
    // Sizes the key index for n entries, so that keys indexed as they are added never regrow it.
    void ReserveKeyIndex(std::size_t n) const
    {
        if (indexed == 0)
            keyIndex.Reset(n);
    }

    // The first record whose key equals the text without regard to case; null when none.
    Ptr Find(const QString& key) const
    {
        const int index = IndexOf(key);
        return index < 0 ? nullptr : entries[std::size_t(index)].second;
    }
    // Builds the key index now rather than at the first search.
    void IndexKeys() const { UpdateKeyIndex(); }
    int IndexOf(const QString& key) const
    {
        UpdateKeyIndex();
        return keyIndex.Find(RecordIndex::FoldedHash(key), [&](std::int32_t i) {
            return entries[std::size_t(i)].first.compare(key, Qt::CaseInsensitive) == 0;
        });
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
        entries.erase(
            std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return pred(*e.second); }),
            entries.end());
        Changed();
    }
    void RemoveAt(int index)
    {
        entries.erase(entries.begin() + index);
        Changed();
    }
    void Replace(int index, Ptr record)
    {
        entries[static_cast<std::size_t>(index)] = Entry(record->ToString(), std::move(record));
        Changed();
    }

    // Another record under the entry's key, which stays as it was.
    void SetRecord(int index, Ptr record)
    {
        entries[static_cast<std::size_t>(index)].second = std::move(record);
        generation = NextGeneration();
    }
    // The exchange step of the sorts that are not strict weak orders.
    void Exchange(int a, int b)
    {
        std::swap(entries[static_cast<std::size_t>(a)], entries[static_cast<std::size_t>(b)]);
        Changed();
    }

    int Count() const { return static_cast<int>(entries.size()); }
    bool IsEmpty() const { return entries.empty(); }
    const Ptr& At(int index) const { return entries[static_cast<std::size_t>(index)].second; }
    const QString& KeyAt(int index) const { return entries[static_cast<std::size_t>(index)].first; }

    // Changes with every change of the list other than an append: an index of the records built for one
    // generation stays good for the entries it has seen while the generation stands.
    std::uint64_t Generation() const { return generation; }

    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    static std::uint64_t NextGeneration() { return RecordIndex::NextGeneration(); }
    void Changed()
    {
        keyIndex.Clear();
        indexed = 0;
        generation = NextGeneration();
    }
    void UpdateKeyIndex() const
    {
        if (keyIndex.IsEmpty())
            keyIndex.Reset(entries.size());
        // Keys a few at a time: their hashes first, then their places, which the memory then brings together.
        constexpr std::size_t batch = 16;
        std::uint32_t hashes[batch];
        while (indexed < entries.size()) {
            const std::size_t n = std::min(batch, entries.size() - indexed);
            for (std::size_t j = 0; j < n; ++j) {
                hashes[j] = RecordIndex::FoldedHash(entries[indexed + j].first);
                keyIndex.Prefetch(hashes[j]);
            }
            for (std::size_t j = 0; j < n; ++j)
                IndexNext(hashes[j]);
        }
    }
    // Indexes the first entry not yet indexed, whose key has the hash.
    void IndexNext(std::uint32_t hash) const
    {
        const QString& key = entries[indexed].first;
        // Only the first of equal keys can ever be found.
        if (keyIndex.Find(hash,
                [&](std::int32_t i) {
                    return entries[std::size_t(i)].first.compare(key, Qt::CaseInsensitive) == 0;
                })
            < 0)
            keyIndex.Insert(hash, std::int32_t(indexed));
        ++indexed;
    }

    std::vector<Entry> entries;
    mutable RecordIndex::SlotTable keyIndex;
    mutable std::size_t indexed = 0;
    std::uint64_t generation = NextGeneration();
};

// An index of a list's records by some of their fields compared exactly, for the look-ups that match
// fields rather than the key. It follows the list by its generation and count; a record's indexed fields
// are expected not to change while it is in the list (a change goes through Replace).
template <class T> class FieldIndex {
public:
    using HashOf = std::uint32_t (*)(const T& record);
    explicit FieldIndex(HashOf hashOf)
        : hashOf(hashOf)
    {
    }

    // The first record in list order with the hash for which matches holds; null when none.
    template <class Matches>
    std::shared_ptr<T> Find(const RecordList<T>& list, std::uint32_t hash, Matches matches) const
    {
        if (&list != owner || list.Generation() != generation || std::size_t(list.Count()) < indexed) {
            owner = &list;
            generation = list.Generation();
            indexed = 0;
            table.Reset(std::size_t(list.Count()));
        }
        for (; indexed < std::size_t(list.Count()); ++indexed)
            if (const auto& record = list.At(int(indexed)))
                table.Insert(hashOf(*record), std::int32_t(indexed));
        const std::int32_t index = table.Find(hash, [&](std::int32_t i) { return matches(*list.At(i)); });
        return index < 0 ? nullptr : list.At(index);
    }

private:
    HashOf hashOf;
    mutable const RecordList<T>* owner = nullptr;
    mutable std::uint64_t generation = 0;
    mutable std::size_t indexed = 0;
    mutable RecordIndex::SlotTable table;
};
