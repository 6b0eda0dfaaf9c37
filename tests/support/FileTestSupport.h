#pragma once
#include "platform/ProgressTarget.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QThread>

// Small helpers for the file store's tests: fixture files and a progress target that records.
namespace FileTestSupport {
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The present day's audit log, one entry a line, without its time stamp.
inline QStringList AuditLogEntries(const QString& logFile)
{
    QStringList entries;
    for (const QByteArray& line : ReadBytes(logFile).split('\n'))
        if (!line.trimmed().isEmpty())
            entries << QString::fromLocal8Bit(line.trimmed()).section(QLatin1Char(','), 1);
    return entries;
}

// A golden file of tests/fixtures.
inline QByteArray Fixture(const QString& name)
{
    return ReadBytes(QStringLiteral(ARDENTA_FIXTURES "/") + name);
}

// Joins lines with CR LF after each, the last included.
inline QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}
} // namespace FileTestSupport

class RecordingProgress : public ProgressTarget {
public:
    void SetText(const QString& text) override
    {
        texts.append(text);
        offThread |= QThread::currentThread() != mainThread;
    }
    void SetMaximum(int maximum) override { maxima.append(maximum); }
    void SetValue(int value) override { values.append(value); }

    QStringList texts;
    QList<int> maxima;
    QList<int> values;
    bool offThread = false;
    QThread* mainThread = QThread::currentThread();
};
