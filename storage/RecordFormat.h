#pragma once
#include "storage/FileForm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    const qsizetype pos = rest.indexOf(QByteArrayView("\r\n", 2));
    if (pos < 0)
        return std::exchange(rest, QByteArrayView());
    const QByteArrayView line = rest.first(pos);
    rest = rest.sliced(pos + 2);
    return line;
}

// Cuts a field off the front of rest, as TQXFile::TakeField does, without copying.
inline QByteArrayView NextField(QByteArrayView& rest)
{
    const qsizetype pos = rest.indexOf(',');
    if (pos < 0)
        return std::exchange(rest, QByteArrayView());
    const QByteArrayView field = rest.first(pos);
    rest = rest.sliced(pos + 1);
    return field;
}

// The values of each key of a file, decoded once: a value repeated down the file (a club, a unit, an age
// group, the member of a PB) shares one text instead of being decoded and allocated again. The last few
// values of a key are tried first; the others are looked up by their bytes, until a key shows itself to
// hold mostly values of their own (a GUID), which are then decoded straight away. The views point into the
// file's text, which outlives the cache.
class ValueCache {
public:
    const QString& Decode(std::size_t key, QByteArrayView bytes)
    {
        if (key >= columns.size())
            columns.resize(key + 1);
        Column& column = columns[key];
        for (const Slot& slot : column.recent)
            if (slot.bytes.data() && slot.bytes == bytes)
                return slot.text;
        Slot& slot = column.recent[column.next];
        column.next = (column.next + 1) % Ways;
        slot.bytes = bytes;
        if (!column.interning) {
            slot.text = TQXFile::DecodeText(bytes);
            return slot.text;
        }
        const std::string_view view(bytes.data(), std::size_t(bytes.size()));
        ++column.lookups;
        auto found = column.seen.find(view);
        if (found != column.seen.end()) {
            ++column.hits;
            slot.text = found->second;
            return slot.text;
        }
        slot.text = TQXFile::DecodeText(bytes);
        if (column.lookups >= 2048 && column.hits * 4 < column.lookups) {
            column.interning = false;
            column.seen = {};
        } else {
            column.seen.emplace(view, slot.text);
        }
        return slot.text;
    }

private:
    static constexpr std::size_t Ways = 4;
    struct Slot {
        QByteArrayView bytes;
        QString text;
    };
    struct Column {
        Slot recent[Ways];
        std::size_t next = 0;
        std::unordered_map<std::string_view, QString> seen;
        std::size_t lookups = 0;
        std::size_t hits = 0;
        bool interning = true;
    };
    std::vector<Column> columns;
};

// Reads pairs until the terminator: keys in any order, a repeated key keeps its last value, unknown keys
// are passed over. A line that ends before its terminator yields null. special(record, key, value) may
// take a key first (returns true when it did).
template <class T, class Special>
std::shared_ptr<T> Parse(QByteArrayView line, std::span<const Key<T>> keys, const char* terminator,
    Special special, ValueCache* cache = nullptr)
{
    auto record = std::make_shared<T>();
    QByteArrayView rest = line;
    std::size_t next = 0;
    const std::size_t n = keys.size();
    while (true) {
        const QByteArrayView key = NextField(rest);
        const QByteArrayView value = NextField(rest);
        if (key == terminator)
            return record;
        if (!special(*record, key, value)) {
            // Files hold the keys in table order, so the key after the last one found is tried first.
            for (std::size_t tried = 0; tried < n; ++tried) {
                const Key<T>& k = keys[(next + tried) % n];
                if (key == k.name) {
                    if (k.text)
                        (*record).*k.text
                            = cache ? cache->Decode((next + tried) % n, value) : TQXFile::DecodeText(value);
                    else
                        (*record).*k.flag = value == "true";
                    next = (next + tried + 1) % n;
                    break;
                }
            }
        }
        if (rest.isEmpty())
            return nullptr;
    }
}

template <class T>
std::shared_ptr<T> Parse(QByteArrayView line, std::span<const Key<T>> keys, const char* terminator)
{
    return Parse<T>(line, keys, terminator, [](T&, QByteArrayView, QByteArrayView) { return false; });
}
} // namespace RecordFormat
