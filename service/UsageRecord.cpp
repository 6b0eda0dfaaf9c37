/*
 * Builds a day's usage record, turns it into a JSON body and posts it to the service.
 * UpdateDailyHardwareInfo drives the path: it takes the day's stored record or makes a new one,
 * stops if that is marked as uploaded, posts it, and sets and saves the mark only after the post
 * raised no error. The text in the record's uploaded field is therefore the state that carries
 * over from one run to the next, and a failed post is simply tried again by a later call.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Clock.h"
#include "service/JsonBodyWriter.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

#include <QNetworkAccessManager>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

QString TQXWeb::DailyDescription(const QString& platformWord, int major, int minor)
{
    return QStringLiteral("Ardenta Mobile [") + SystemText(platformWord, major, minor) + QLatin1Char(']');
}

QString TQXWeb::SystemText()
{
#if defined(Q_OS_WIN) || defined(Q_OS_IOS) || defined(Q_OS_ANDROID)
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
#if defined(Q_OS_WIN)
    const QString word = QStringLiteral("Windows ");
#elif defined(Q_OS_IOS)
    const QString word = QStringLiteral("iOS ");
#else
    const QString word = QStringLiteral("Android ");
#endif
    // Qt gives -1 for a version part it does not know; it is shown as 0, so the text keeps its
    // "major.minor" form.
    return SystemText(word, qMax(0, os.majorVersion()), qMax(0, os.minorVersion()));
#else
    // Elsewhere the kernel's release ("6.1.0-18-amd64") gives the two numbers.
    static const QRegularExpression release(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    // For "6.1.0-18-amd64" the captures are "6" and "1", which gives "6.1". A missing minor number
    // or a release that starts with no digit leaves empty captures, and toInt makes 0 of them.
    const QRegularExpressionMatch m = release.match(QSysInfo::kernelVersion());
    return SystemText(QString(), m.captured(1).toInt(), m.captured(2).toInt());
#endif
}

QString TQXWeb::SystemText(const QString& platformWord, int major, int minor)
{
    return platformWord + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

QString TQXWeb::DailyDescription()
{
    return QStringLiteral("Ardenta Mobile [") + SystemText() + QLatin1Char(']');
}

std::shared_ptr<t_hardware_info> TQXWeb::NewDailyHardwareInfo(const QDateTime& date)
{
    auto record = std::make_shared<t_hardware_info>();
    record->uploaded = QStringLiteral("false");
    record->date = TUtilities::FormatDateDMY(date);
    record->time = Clock::Now().toString(QStringLiteral("HH:mm:ss"));
    record->position = QXData->currentSettings.position;
    record->version = TUtilities::GetAppVersion();
    record->rating = QStringLiteral("0");
    record->description = DailyDescription();
    return record;
}

QByteArray TQXWeb::HardwareInfoBody(const QString& centreGuid, const t_hardware_info& record)
{
    // The rating is written without quotes, so a text that is no number would break the JSON. The
    // empty body tells PostHardwareInfo to send nothing.
    const QString rating = DecimalNumberText(record.rating);
    if (rating.isEmpty())
        return {};
    JsonBodyWriter w;
    w.BeginObject();
    w.String("CentreGuid", centreGuid);
    w.String("Date", record.date);
    w.String("Time", record.time);
    w.String("Location", record.position);
    w.String("Version", record.version);
    w.Bare("Rating", rating);
    w.EscapedString("Description", record.description);
    w.End();
    return w.Text();
}

bool TQXWeb::PostHardwareInfo(const t_hardware_info* record)
{
    // The network object and the prepared request are shared by all operations, so a call made
    // while another one waits has to leave before it touches either.
    if (busy)
        return false;
    network->clearConnectionCache();
    if (!record)
        return false;
    const QByteArray body = HardwareInfoBody(QXData->currentSettings.current_guid, *record);
    if (body.isEmpty())
        return false;
    ShowProgressText(QStringLiteral("Uploading start line data..."));
    SetBusy(true);
    PrepareJsonPost(QStringLiteral("hardwareinfo/posthardwareinfo/"), body);
    const ServiceReply reply = PerformRequest(WaitMode::KeepInputLive);
    // A null requestJson is how PerformRequest recognises a form post, so the body must not stay
    // behind.
    requestJson.clear();
    SetBusy(false);
    return !reply.error;
}

void TQXWeb::UpdateDailyHardwareInfo(const QDateTime& date)
{
    std::shared_ptr<t_hardware_info> record = QXFile->LoadHardwareInfo(TUtilities::FormatDateDMY(date));
    if (!record)
        record = NewDailyHardwareInfo(date);
    // Anything but the exact text "false" counts as uploaded, an empty text included.
    if (record->uploaded != QLatin1String("false"))
        return;
    if (!PostHardwareInfo(record.get()))
        return;
    record->uploaded = QStringLiteral("true");
    // Unsaved, the day's record would be sent again at the next start.
    SaveReport::Shown(
        QXFile->SaveHardwareInfo(record.get()), QStringLiteral("The day's usage record could not be saved."));
}
