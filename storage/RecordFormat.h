#pragma once
#include "platform/ByteViews.h"
#include "storage/FileForm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The record file format shared by the record, settings, result and nomination files: a header line
// (tag, ",", count, ","), one line per record of key, ",", value, "," pairs closed by the terminator and
// ",", then "endoffile". Every line ends with CR LF.
namespace RecordFormat {
inline constexpr char LineEnd[] = "\r\n";
inline constexpr char EndOfFile[] = "endoffile\r\n";

// One key of a file: a text field or a flag of the record.
template <class T> struct Key {
    const char* name;
    QString T::*text = nullptr;
    bool T::*flag = nullptr;
    // Every record holds a value of its own here (its GUID, its number): decoded straight into the record,
    // with no look-up for a text to share.
    bool own = false;
};

inline void AppendPair(QByteArray& line, const char* key, const QByteArray& value)
{
    line.append(key).append(',').append(value).append(',');
}
inline void AppendText(QByteArray& line, const char* key, const QString& value)
{
    line.append(key).append(',');
    TQXFile::AppendEncoded(line, value);
    line.append(',');
}
inline void AppendFlag(QByteArray& line, const char* key, bool value)
{
    AppendPair(line, key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}
inline void EndRecord(QByteArray& line, const char* terminator)
{
    line.append(terminator).append(',').append(LineEnd);
}

inline QByteArray Header(const char* tag, int count)
{
    return QByteArray(tag) + ',' + QByteArray::number(count) + ',' + LineEnd;
}
inline QByteArray Header(const char* tag)
{
    return QByteArray(tag) + ',' + LineEnd;
}

// Cuts lines until one whose first field is the tag; returns that line's count (0 when it is no number),
// or nothing when the text runs out first. The buffer keeps the text after the header.
std::optional<int> FindHeader(QByteArray& buffer, const char* tag);
std::optional<int> FindHeader(QByteArrayView& rest, const char* tag);

template <class T> void AppendKey(QByteArray& line, const Key<T>& key, const T& record)
{
    if (key.text)
        AppendText(line, key.name, record.*key.text);
    else
        AppendFlag(line, key.name, record.*key.flag);
}

// Appends the record's line, every key in table order.
template <class T>
void AppendRecord(QByteArray& out, const T& record, std::span<const Key<T>> keys, const char* terminator)
{
    for (const Key<T>& key : keys)
        AppendKey(out, key, record);
    EndRecord(out, terminator);
}

// The record's line; empty text for no record.
template <class T> QByteArray Format(const T* record, std::span<const Key<T>> keys, const char* terminator)
{
    if (!record)
        return {};
    QByteArray line;
    line.reserve(256);
    AppendRecord(line, *record, keys, terminator);
    return line;
}

// Cuts a line off the front of rest, as TQXFile::TakeLine does, without copying.
inline QByteArrayView NextLine(QByteArrayView& rest)
{
    const char* begin = rest.data();
    const char* end = begin + rest.size();
    for (const char* p = begin; p < end;) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
        if (!cr)
            break;
        if (cr + 1 < end && cr[1] == '\n') {
            rest = QByteArrayView(cr + 2, end - cr - 2);
            return QByteArrayView(begin, cr - begin);
        }
        p = cr + 1;
    }
    return std::exchange(rest, QByteArrayView());
}

// The first comma in [p, end), or null. Fields are short, so sixteen bytes are tried at a time here rather
// than through a call.
inline const char* FindComma(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    for (; end - p >= 16; p += 16) {
        const int mask
            = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), comma));
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == ',')
            return p;
    return nullptr;
}

// Cuts a field off the front of rest, as TQXFile::TakeField does, without copying.
Q_ALWAYS_INLINE QByteArrayView NextField(QByteArrayView& rest)
{
    const char* begin = rest.data();
    const char* end = begin + rest.size();
    const char* comma = FindComma(begin, end);
    if (!comma)
        return std::exchange(rest, QByteArrayView());
    rest = QByteArrayView(comma + 1, end - comma - 1);
    return QByteArrayView(begin, comma - begin);
}

// The number of line ends in the text: what bounds the records it can hold.
inline qsizetype CountLineEnds(QByteArrayView text)
{
    qsizetype n = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!p)
            break;
        ++n;
        ++p;
    }
    return n;
}

// The lines of a text in memory, given as a file's lines are.
class TextLines {
public:
    explicit TextLines(QByteArrayView text)
        : rest(text)
    {
    }
    bool Next(QByteArrayView& line)
    {
        if (rest.isEmpty())
            return false;
        line = RecordFormat::NextLine(rest);
        return true;
    }
    // A record takes a line: at most one for every line end and one after the last.
    std::size_t MostRecords() const { return std::size_t(RecordFormat::CountLineEnds(rest)) + 1; }
    QByteArrayView Rest() const { return rest; }

private:
    QByteArrayView rest;
};

// Cuts lines until one whose first field is the tag; that line's count (-1 when it is no number of
// records), or nothing when the lines run out first.
template <class Lines> std::optional<int> FindHeaderLine(Lines& lines, const char* tag)
{
    QByteArrayView line;
    while (lines.Next(line)) {
        if (RecordFormat::NextField(line) == tag) {
            bool ok = false;
            const int count = RecordFormat::NextField(line).toInt(&ok);
            return ok && count >= 0 ? count : -1;
        }
    }
    return std::nullopt;
}

// From the length and the first and last eight bytes: equal bytes are still compared whole, and values that
// differ only in their middle merely probe further.
inline std::uint64_t ValueHash(QByteArrayView bytes)
{
    const std::size_t n = std::size_t(bytes.size());
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (n >= 8) {
        std::memcpy(&head, bytes.data(), 8);
        std::memcpy(&tail, bytes.data() + n - 8, 8);
    } else if (n) {
        std::memcpy(&head, bytes.data(), n);
    }
    std::uint64_t x = head ^ ((tail << 29) | (tail >> 35)) ^ (std::uint64_t(n) * 0x9E3779B97F4A7C15ull);
    // Every input bit reaches the low bits that pick the place.
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Texts held elsewhere that a file's values of some keys take instead of a text of their own, found by the
// value's bytes (the GUID and number of the member of each PB, held by the member already). Made before a
// load and only read during it, so that the load's helpers share one.
class KnownTexts {
public:
    explicit KnownTexts(std::initializer_list<const char*> keyNames)
        : names(keyNames)
    {
    }
    // Only a text that a file holds as its own bytes (ASCII without a comma, a line break or "[", with
    // which an escape could begin) is kept: those bytes decode to the text.
    void Add(const QString& text)
    {
        bytes.clear();
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == ',' || u == '\r' || u == '\n' || u == '[')
                return;
            bytes.push_back(char(u));
        }
        const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
        if (Find(view))
            return;
        texts.push_back(text);
        if (texts.size() * 2 > table.size())
            Grow();
        Place(std::uint32_t(ValueHash(view)), std::uint32_t(texts.size()));
    }
    bool For(const char* keyName) const
    {
        return std::any_of(names.begin(), names.end(),
            [keyName](const char* name) { return std::strcmp(name, keyName) == 0; });
    }
    // The text these bytes decode to; null when none is known. The bytes are compared with the text
    // itself, whose memory the copy that the caller takes touches anyway.
    const QString* Find(QByteArrayView value) const
    {
        if (table.empty())
            return nullptr;
        const auto hash = std::uint32_t(ValueHash(value));
        const std::size_t mask = table.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = table[at];
            if (!slot.index)
                return nullptr;
            if (slot.hash != hash)
                continue;
            const QString& text = texts[slot.index - 1];
            if (text.size() == value.size()
                && std::equal(value.begin(), value.end(), text.utf16(),
                    [](char byte, char16_t c) { return char16_t(byte) == c; }))
                return &text;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        // 1 + the index of the text; 0 free.
        std::uint32_t index = 0;
    };
    void Place(std::uint32_t hash, std::uint32_t index)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at].index)
            at = (at + 1) & mask;
        table[at] = { hash, index };
    }
    void Grow()
    {
        std::vector<Slot> old
            = std::exchange(table, std::vector<Slot>(std::max<std::size_t>(64, table.size() * 2)));
        for (const Slot& slot : old)
            if (slot.index)
                Place(slot.hash, slot.index);
    }
    std::vector<const char*> names;
    std::vector<QString> texts;
    // Never more than half full.
    std::vector<Slot> table;
    std::string bytes;
};

// The values of each key of a file, decoded once: a value repeated down the file (a club, a unit, an age
// group, the member of a PB) shares one text instead of being decoded and allocated again. The last few
// values of a key are tried first; the others are looked up by their bytes, until a key shows itself to
// hold mostly values of their own (a GUID), which are then decoded straight away. The cache keeps copies
// of the bytes it compares with, so a line may go as soon as it is parsed.
class ValueCache {
public:
    // Sets target to the text of the key's value.
    void Decode(std::size_t key, QByteArrayView bytes, QString& target)
    {
        if (key >= columns.size())
            columns.resize(key + 1);
        Column& column = columns[key];
        ++column.values;
        if (column.direct) {
            target = TQXFile::DecodeText(bytes);
            return;
        }
        if (column.interning) {
            for (const std::uint32_t known : column.recent)
                if (known && column.Holds(known - 1, bytes)) {
                    ++column.recentHits;
                    Share(target, column.known[known - 1].text);
                    return;
                }
            ++column.lookups;
            const std::uint64_t hash = ValueHash(bytes);
            if (const std::uint32_t place = column.Find(hash, bytes)) {
                ++column.hits;
                column.Remember(place);
                Share(target, column.known[place - 1].text);
                return;
            }
            // A key none of whose values came twice is taken soon to hold values of its own (a GUID of each
            // record): each of a load's helpers sees only a share of the file.
            if (column.lookups >= 1024 && column.hits == 0 && column.recentHits == 0) {
                column.StopInterning();
                column.direct = true;
                target = TQXFile::DecodeText(bytes);
                return;
            }
            if (column.lookups < 2048 || column.hits * 4 >= column.lookups) {
                const std::uint32_t place = column.Add(hash, bytes);
                column.Remember(place);
                Share(target, column.known[place - 1].text);
                return;
            }
            // Values of their own that may still come in runs (the member of each of a member's PBs).
            column.StopInterning();
        }
        for (const Slot& slot : column.ring)
            // Values of a key often differ only at their end (numbered identifiers): that byte first.
            if (slot.used && qsizetype(slot.bytes.size()) == bytes.size()
                && (bytes.isEmpty() || slot.bytes.back() == bytes.back())
                && SameBytes(QByteArrayView(slot.bytes.data(), bytes.size()), bytes)) {
                ++column.recentHits;
                Share(target, slot.text);
                return;
            }
        if (column.values >= 4096 && column.recentHits * 8 < column.values) {
            // Values of their own that do not come in runs either (a GUID of each record): decoded straight
            // into the record.
            column.direct = true;
            for (Slot& slot : column.ring)
                slot = {};
            target = TQXFile::DecodeText(bytes);
            return;
        }
        Slot& slot = column.ring[column.next];
        column.next = (column.next + 1) % Ways;
        slot.used = true;
        slot.bytes.assign(bytes.data(), std::size_t(bytes.size()));
        slot.text = TQXFile::DecodeText(bytes);
        Share(target, slot.text);
    }

private:
    // target = text, without a call: a load shares a text into most of its fields.
    static void Share(QString& target, const QString& text)
    {
        QString copy(text);
        target.swap(copy);
    }
    static constexpr std::size_t Ways = 4;
    // A value seen, its bytes kept in the column's store.
    struct Known {
        std::uint64_t hash;
        QString text;
        std::uint32_t size;
        std::uint32_t stored;
    };
    // A value held by itself, once the column keeps no table.
    struct Slot {
        std::string bytes;
        QString text;
        bool used = false;
    };
    struct Column {
        // While interning: every value seen, and a table of their places (1 + their index; 0 free) by
        // hash with linear probing, never more than half full. The last few values found are tried
        // first, so that a run of one value costs no look-up.
        std::vector<Known> known;
        std::vector<std::uint32_t> table;
        std::vector<char> store;
        std::uint32_t recent[Ways] = {};
        // Once not interning: the last few values by themselves.
        Slot ring[Ways];
        std::size_t next = 0;
        std::size_t lookups = 0;
        std::size_t hits = 0;
        std::size_t values = 0;
        std::size_t recentHits = 0;
        bool interning = true;
        bool direct = false;

        bool Holds(std::uint32_t index, QByteArrayView bytes) const
        {
            const Known& k = known[index];
            if (qsizetype(k.size) != bytes.size())
                return false;
            if (bytes.isEmpty())
                return true;
            const char* held = store.data() + k.stored;
            return held[k.size - 1] == bytes.back() && SameBytes(QByteArrayView(held, bytes.size()), bytes);
        }
        // The place of the value with these bytes; 0 when it is not known.
        std::uint32_t Find(std::uint64_t hash, QByteArrayView bytes)
        {
            if (table.empty())
                table.resize(64);
            const std::size_t mask = table.size() - 1;
            for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
                const std::uint32_t place = table[at];
                if (!place || (known[place - 1].hash == hash && Holds(place - 1, bytes)))
                    return place;
            }
        }
        void Remember(std::uint32_t place)
        {
            recent[next] = place;
            next = (next + 1) % Ways;
        }
        // Keeps the new value; its place in the table.
        std::uint32_t Add(std::uint64_t hash, QByteArrayView bytes)
        {
            known.push_back({ hash, TQXFile::DecodeText(bytes), std::uint32_t(bytes.size()),
                std::uint32_t(store.size()) });
            store.insert(store.end(), bytes.data(), bytes.data() + bytes.size());
            const auto place = std::uint32_t(known.size());
            if (known.size() * 2 > table.size())
                Grow();
            else
                table[FreeAt(hash)] = place;
            return place;
        }
        std::size_t FreeAt(std::uint64_t hash) const
        {
            const std::size_t mask = table.size() - 1;
            std::size_t at = std::size_t(hash) & mask;
            while (table[at])
                at = (at + 1) & mask;
            return at;
        }
        void Grow()
        {
            table.assign(table.size() * 2, 0);
            for (std::size_t i = 0; i < known.size(); ++i)
                table[FreeAt(known[i].hash)] = std::uint32_t(i + 1);
        }
        void StopInterning()
        {
            interning = false;
            known = {};
            table = {};
            store = {};
            std::fill(std::begin(recent), std::end(recent), 0u);
        }
    };
    std::vector<Column> columns;
};

// The reader of one file's record lines: the key names measured once, and, for a whole file, the cache of
// its values. Pairs are read until the terminator: keys in any order, a repeated key keeps its last value,
// keys of no field go to special(record, key, value), others are passed over. A line that ends before its
// terminator yields null.
template <class T> class LineReader {
public:
    LineReader(std::span<const Key<T>> keys, const char* terminator, bool cacheValues,
        std::shared_ptr<const KnownTexts> known = nullptr)
        : keys(keys)
        , terminator(terminator)
        , cacheValues(cacheValues)
        , known(std::move(known))
    {
        names.reserve(keys.size());
        for (const Key<T>& k : keys) {
            names.emplace_back(k.name);
            knownFor.push_back(this->known && this->known->For(k.name));
        }
    }

    template <class Special> std::shared_ptr<T> Parse(QByteArrayView line, Special special)
    {
        std::shared_ptr<T> record = NewRecord();
        QByteArrayView rest = line;
        std::size_t next = 0;
        const std::size_t n = keys.size();
        while (true) {
            const QByteArrayView key = NextField(rest);
            const QByteArrayView value = NextField(rest);
            // Files hold the keys in table order, so the key after the last one found is tried first, then
            // the terminator (no key's name), then the others.
            std::size_t found = n;
            if (n && SameBytes(key, names[next]))
                found = next;
            else if (SameBytes(key, terminator))
                return record;
            else
                for (std::size_t tried = 1, at = next; tried < n; ++tried)
                    if (at = at + 1 == n ? 0 : at + 1; SameBytes(key, names[at])) {
                        found = at;
                        break;
                    }
            if (found < n) {
                const Key<T>& k = keys[found];
                const QString* shared = knownFor[found] ? known->Find(value) : nullptr;
                if (!k.text)
                    (*record).*k.flag = SameBytes(value, QByteArrayView("true", 4));
                else if (shared)
                    (*record).*k.text = *shared;
                else if (cacheValues && !k.own)
                    cache.Decode(found, value, (*record).*k.text);
                else
                    (*record).*k.text = TQXFile::DecodeText(value);
                next = found + 1 == n ? 0 : found + 1;
            } else {
                special(*record, key, value);
            }
            if (rest.isEmpty()) {
                Discard(std::move(record));
                return nullptr;
            }
        }
    }
    // Drops the record last parsed, which nobody else holds, so that the next takes its place in the block.
    void Discard(std::shared_ptr<T>&& record)
    {
        const bool last = cacheValues && block && used > 0 && record.get() == &block[used - 1];
        record.reset();
        if (last) {
            block[used - 1] = T();
            --used;
        }
    }
    std::shared_ptr<T> Parse(QByteArrayView line)
    {
        return Parse(line, [](T&, QByteArrayView, QByteArrayView) {});
    }

private:
    // A whole file's records are made a block at a time, each record sharing its block's count: one
    // allocation for many records, which a load would otherwise pay for each.
    static constexpr std::size_t BlockSize = 64;
    std::shared_ptr<T> NewRecord()
    {
        if (!cacheValues)
            return std::make_shared<T>();
        if (!block || used == BlockSize) {
            block = std::make_shared<T[]>(BlockSize);
            used = 0;
        }
        return std::shared_ptr<T>(block, &block[used++]);
    }
    std::span<const Key<T>> keys;
    std::vector<QByteArrayView> names;
    QByteArrayView terminator;
    bool cacheValues;
    std::shared_ptr<const KnownTexts> known;
    std::vector<char> knownFor;
    ValueCache cache;
    std::shared_ptr<T[]> block;
    std::size_t used = 0;
};

// One record line on its own.
template <class T>
std::shared_ptr<T> Parse(QByteArrayView line, std::span<const Key<T>> keys, const char* terminator)
{
    return LineReader<T>(keys, terminator, false).Parse(line);
}
} // namespace RecordFormat
