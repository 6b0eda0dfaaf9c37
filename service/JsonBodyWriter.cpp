/*
 * Builds a JSON text piece by piece: Key puts the comma and name before each value, and a stack of
 * closing brackets lets End finish whichever container is innermost. Each Begin call needs a
 * matching End.
 */
#include "service/JsonBodyWriter.h"

JsonBodyWriter::JsonBodyWriter()
{
    text.reserve(1024);
}

void JsonBodyWriter::Key(const char* key)
{
    // first is true only while the open container has no content, so no comma follows a bracket.
    if (!first)
        text += ',';
    first = false;
    // Null for array elements. Names are written unescaped, so they must need no escaping.
    if (key) {
        text += '"';
        text += key;
        text += "\": ";
    }
}

void JsonBodyWriter::BeginObject(const char* key)
{
    Key(key);
    text += '{';
    closers.push_back('}');
    first = true;
}

void JsonBodyWriter::BeginArray(const char* key)
{
    Key(key);
    text += '[';
    closers.push_back(']');
    first = true;
}

void JsonBodyWriter::End()
{
    Q_ASSERT(!closers.empty());
    text += closers.back();
    closers.pop_back();
    // The finished container is itself content of its parent, so the next sibling needs a comma.
    first = false;
}

void JsonBodyWriter::String(const char* key, const QString& value)
{
    EscapedString(key, Escape(value));
}

void JsonBodyWriter::EscapedString(const char* key, const QString& escapedValue)
{
    // The value must have been through Escape already; escaping twice would double its
    // backslashes.
    Key(key);
    text += '"';
    text += escapedValue.toUtf8();
    text += '"';
}

void JsonBodyWriter::Bare(const char* key, const QString& number)
{
    Q_ASSERT(!number.isEmpty());
    // Written without quotes, so the text must be a valid JSON value itself.
    Key(key);
    text += number.toLatin1();
}

QString JsonBodyWriter::Escape(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}
