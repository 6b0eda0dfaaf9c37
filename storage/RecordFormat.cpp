/*
 * Cuts record text into lines and fields, and converts values between QString and the bytes a file
 * holds. Lines end at CR LF and fields at a comma; each cut takes the piece and its separator off
 * the front, so repeated calls walk through the text. Written values get "[COMMA]" for a comma and
 * a space for a CR or LF, since those bytes would otherwise split the record. Reading turns only
 * the commas back.
 */
#include "storage/RecordFormat.h"
#include "storage/FileForm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::optional<int> RecordFormat::FindHeader(QByteArrayView& rest, const char* tag)
{
    TextLines lines(rest);
    const std::optional<int> count = FindHeaderLine(lines, tag);
    rest = lines.Rest();
    return count;
}

std::optional<int> RecordFormat::FindHeader(QByteArray& buffer, const char* tag)
{
    QByteArrayView rest(buffer);
    const std::optional<int> count = FindHeader(rest, tag);
    // What the search consumed is the difference in sizes: with 20 bytes held and 12 left after
    // the header, 8 go. Without a header nothing is left and the buffer ends empty. The view
    // points into the buffer, so the buffer changes only now.
    buffer.remove(0, buffer.size() - rest.size());
    return count;
}

void TQXFile::TakeLine(QByteArray& buffer, QByteArray& line)
{
    const qsizetype pos = buffer.indexOf("\r\n");
    // A lone CR or LF ends no line; without the pair, all that remains is the last line.
    if (pos < 0) {
        line = std::exchange(buffer, QByteArray());
        return;
    }
    line = buffer.left(pos);
    // Dropping the front of an unshared array only moves its start, so cutting a file costs linear time.
    buffer.remove(0, pos + 2);
}

void TQXFile::TakeToken(QByteArray& buffer, QByteArray& field, const QByteArray& separator)
{
    // Only the separator's first byte counts, and an empty separator takes the whole buffer.
    const qsizetype pos = separator.isEmpty() ? -1 : buffer.indexOf(separator.at(0));
    if (pos < 0) {
        field = std::exchange(buffer, QByteArray());
        return;
    }
    field = buffer.left(pos);
    buffer.remove(0, pos + 1);
}

void TQXFile::TakeField(QByteArray& buffer, QByteArray& field)
{
    const qsizetype pos = buffer.indexOf(',');
    // "a," and "a" both give "a" and leave the buffer empty; "a,,b" gives an empty field in the
    // middle.
    if (pos < 0) {
        field = std::exchange(buffer, QByteArray());
        return;
    }
    field = buffer.left(pos);
    buffer.remove(0, pos + 1);
}

QString TQXFile::EscapeCommas(const QString& text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString escaped = text;
    return escaped.replace(QLatin1Char(','), QStringLiteral("[COMMA]"));
}

QString TQXFile::UnescapeCommas(const QString& text)
{
    if (!text.contains(QLatin1String("[COMMA]")))
        return text;
    QString plain = text;
    return plain.replace(QStringLiteral("[COMMA]"), QStringLiteral(","));
}

QByteArray TQXFile::EncodeText(const QString& text)
{
    QByteArray out;
    AppendEncoded(out, text);
    return out;
}

void TQXFile::AppendEncoded(QByteArray& out, const QString& text)
{
    // Plain ASCII is the same bytes in every system code page: copied straight in.
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    out.resize(start + n);
    char* dst = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u >= 0x80 || u == ',' || u == '\r' || u == '\n') {
            // Drops what this call has written and starts over on the whole text: "a,b" has put
            // down "a" by now, and ends as "a[COMMA]b".
            out.truncate(start);
            QString safe = EscapeCommas(text);
            safe.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out.append(safe.toLocal8Bit());
            return;
        }
        dst[i] = char(u);
    }
}

QString TQXFile::DecodeText(QByteArrayView bytes)
{
    // Plain ASCII without an escape reads the same in every system code page; most fields are, and are
    // widened straight into the text.
    const qsizetype n = bytes.size();
    if (n > 0) {
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
        QString text(n, Qt::Uninitialized);
        auto* dst = reinterpret_cast<char16_t*>(text.data());
        qsizetype i = 0;
        bool plain = true;
#if defined(__SSE2__)
        const __m128i bracket = _mm_set1_epi8('[');
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // The mask takes each byte's top bit, set in v itself for non-ASCII and by the
            // comparison for "[", so one test finds both.
            if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, bracket)))) {
                plain = false;
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
        }
#endif
        // Takes the bytes left after the blocks of sixteen, 4 of 20, or all of them without SSE2.
        for (; plain && i < n; ++i) {
            const unsigned char c = src[i];
            plain = c < 0x80 && c != '[';
            dst[i] = c;
        }
        if (plain)
            return text;
    }
    if (!bytes.contains('[') || !bytes.contains(QByteArrayView("[COMMA]")))
        return QString::fromLocal8Bit(bytes);
    // The escape is undone in a copy, as the view's bytes belong to the caller.
    QByteArray plain = bytes.toByteArray();
    return QString::fromLocal8Bit(plain.replace("[COMMA]", ","));
}
