#pragma once
#include "platform/InstallSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Installation settings for one test through ARDENTA_* variables, taken away again at the end.
class InstallEnvironment {
public:
    InstallEnvironment() = default;
    InstallEnvironment(const InstallEnvironment&) = delete;
    InstallEnvironment& operator=(const InstallEnvironment&) = delete;
    ~InstallEnvironment()
    {
        for (const QByteArray& name : names)
            qunsetenv(name.constData());
        InstallSettings::Reload();
    }
    // key as in ardenta.ini; the settings are read anew.
    void Set(const char* key, const QString& value)
    {
        names.append("ARDENTA_" + QByteArray(key).toUpper());
        qputenv(names.last().constData(), value.toUtf8());
        InstallSettings::Reload();
    }

private:
    QList<QByteArray> names;
};

// The bytes between "begin" and "end" of a message's uuencoded part.
inline QByteArray UUDecode(const QByteArray& message)
{
    QByteArray out;
    const qsizetype begin = message.indexOf("\r\nbegin 644 ");
    if (begin < 0)
        return "missing begin";
    const QList<QByteArray> lines = message.mid(message.indexOf("\r\n", begin + 2) + 2).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line == "end")
            return out;
        if (line.isEmpty())
            continue;
        const int n = (line[0] - 32) & 0x3f;
        QByteArray bytes;
        for (qsizetype i = 1; i + 3 < line.size(); i += 4) {
            const auto c = [&](int k) { return (line[i + k] - 32) & 0x3f; };
            bytes += char((c(0) << 2) | (c(1) >> 4));
            bytes += char((c(1) << 4) | (c(2) >> 2));
            bytes += char((c(2) << 6) | c(3));
        }
        out += bytes.left(n);
    }
    return "missing end";
}
