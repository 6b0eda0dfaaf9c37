#pragma once
#include <QByteArrayView>
#include <cstdint>
#include <cstring>

// Equal bytes. The parsers compare many short keys and values; compared here, eight bytes at a time, they
// cost no call.
inline bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v)
            return false;
    }
    for (; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}
