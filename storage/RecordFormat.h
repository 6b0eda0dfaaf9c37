#pragma once
#include "storage/FileForm.h"

#include <QByteArray>
#include <memory>
#include <span>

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
    AppendPair(line, key, TQXFile::EncodeText(value));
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

template <class T> void AppendKey(QByteArray& line, const Key<T>& key, const T& record)
{
    if (key.text)
        AppendText(line, key.name, record.*key.text);
    else
        AppendFlag(line, key.name, record.*key.flag);
}

// The record's line, every key in table order; empty text for no record.
template <class T> QByteArray Format(const T* record, std::span<const Key<T>> keys, const char* terminator)
{
    if (!record)
        return {};
    QByteArray line;
    line.reserve(256);
    for (const Key<T>& key : keys)
        AppendKey(line, key, *record);
    EndRecord(line, terminator);
    return line;
}

// Reads pairs until the terminator: keys in any order, a repeated key keeps its last value, unknown keys
// are passed over. A line that ends before its terminator yields null. special(record, key, value) may
// take a key first (returns true when it did).
template <class T, class Special>
std::shared_ptr<T> Parse(
    QByteArray line, std::span<const Key<T>> keys, const char* terminator, Special special)
{
    auto record = std::make_shared<T>();
    QByteArray key;
    QByteArray value;
    while (true) {
        TQXFile::TakeField(line, key);
        TQXFile::TakeField(line, value);
        if (key == terminator)
            return record;
        if (!special(*record, key, value)) {
            for (const Key<T>& k : keys) {
                if (key == k.name) {
                    if (k.text)
                        (*record).*k.text = TQXFile::DecodeText(value);
                    else
                        (*record).*k.flag = value == "true";
                    break;
                }
            }
        }
        if (line.isEmpty())
            return nullptr;
    }
}

template <class T>
std::shared_ptr<T> Parse(QByteArray line, std::span<const Key<T>> keys, const char* terminator)
{
    return Parse<T>(
        std::move(line), keys, terminator, [](T&, const QByteArray&, const QByteArray&) { return false; });
}
} // namespace RecordFormat
