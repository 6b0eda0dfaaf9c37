#pragma once
#include "app/Forms.h"
#include "tests/support/FileTestSupport.h"

#include <QDirIterator>
#include <QHostAddress>
#include <QTcpServer>

// Helpers for the login screen's tests.
namespace LoginTestSupport {
// What "settings.dat" holds now, read through the file store; the settings in memory stay as they were.
inline s_settings FileSettings()
{
    const s_settings inMemory = QXData->currentSettings;
    QXData->currentSettings = QXData->defaultSettings;
    QXFile->LoadSettings(nullptr);
    const s_settings stored = QXData->currentSettings;
    QXData->currentSettings = inMemory;
    return stored;
}

// The texts of every usage line written below the documents root, in file order.
inline QStringList UsageLines(const QString& root)
{
    QStringList texts;
    QDirIterator files(root, { QStringLiteral("statistics.dat") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = QString::fromLocal8Bit(FileTestSupport::ReadBytes(files.next()));
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype first = line.indexOf(QLatin1Char(','));
            texts << line.mid(first + 1, line.size() - first - 2);
        }
    }
    return texts;
}

// An address on this machine where nothing listens.
inline QString ClosedServiceAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/").arg(port);
}
} // namespace LoginTestSupport
