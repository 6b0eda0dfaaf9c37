#include "storage/StatisticsForm.h"

#include "platform/Clock.h"
#include "storage/FileForm.h"

#include <QLocale>

TStatistics* Statistics = nullptr;

namespace {
// The first character of the pattern that is neither a letter nor a space.
QChar Separator(const QString& pattern, QChar fallback)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}
} // namespace

TStatistics::TStatistics(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Statistics"));
}

QString TStatistics::TimeStamp(const QDateTime& moment)
{
    const QLocale locale;
    const QChar date = Separator(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar time = Separator(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return moment.toString(QStringLiteral("dd%1MM%1yyyy HH%2mm%2ss.zzz").arg(date, time));
}

bool TStatistics::Log(const QString& text)
{
    return LogLines({ text });
}

bool TStatistics::LogLines(const QStringList& texts)
{
    const QDateTime now = Clock::Now();
    QString line = TimeStamp(now) + QLatin1Char(',');
    for (const QString& text : texts)
        line += text + QLatin1Char(',');
    line += QStringLiteral("\r\n");
    const QString path = QXFile->GetDateFolder(now) + QStringLiteral("statistics.dat");
    return TQXFile::WriteText(path, line.toLocal8Bit(), false);
}
