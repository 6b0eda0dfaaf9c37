#pragma once
#include <QByteArrayView>
#include <cstdint>
#include <cstring>

namespace ByteViews {
inline bool SameBytesOfSize(const char* x, const char* y, qsizetype n)
{
    if (n >= 8) {
        std::uint64_t u, v;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            if (u != v)
                return false;
        }
        std::memcpy(&u, x + n - 8, 8);
        std::memcpy(&v, y + n - 8, 8);
        return u == v;
    }
    if (n >= 4) {
        std::uint32_t u, v, s, t;
        std::memcpy(&u, x, 4);
        std::memcpy(&v, y, 4);
        std::memcpy(&s, x + n - 4, 4);
        std::memcpy(&t, y + n - 4, 4);
        return u == v && s == t;
    }
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}
} // namespace ByteViews

// Equal bytes. The parsers compare many short keys and values, most of them of another length: that is
// told where they are compared, and the bytes of equal lengths eight at a time, the last few with one load
// that overlaps the bytes before them.
Q_ALWAYS_INLINE bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && ByteViews::SameBytesOfSize(a.data(), b.data(), a.size());
}
