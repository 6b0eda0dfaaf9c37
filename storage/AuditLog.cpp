#include "storage/AuditLog.h"

#include "model/AuditHook.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/FileForm.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {
QString lastError;
bool failing = false;

void ReportFailure(const QString& error)
{
    lastError = error;
    if (std::exchange(failing, true))
        return;
    // Shown from the event loop, so the entry that logged goes through first and is never held up.
    const QString text = QStringLiteral("The audit log could not be written.\n") + error;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { Prompts::ShowMessage(text); }, Qt::QueuedConnection);
}

void WriteChange(const AuditChange& change)
{
    switch (change.action) {
    case AuditAction::NewResult:
        AuditLog::LogNewResult(change.eventType, change.membershipNumber, change.resultIndex, change.status,
            change.newText, change.bestResult);
        return;
    case AuditAction::EditResult:
        AuditLog::LogEditResult(change.eventType, change.membershipNumber, change.resultIndex, change.status,
            change.oldText, change.newText, change.bestResult);
        return;
    case AuditAction::EditStatus:
        AuditLog::LogEditStatus(change.eventType, change.membershipNumber, change.oldText, change.newText);
        return;
    }
}
} // namespace

std::optional<QDateTime> AuditLog::ReadTimeStamp(QStringView text)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\s*(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})\\s+(\\d{1,2})\\D(\\d{1,2})\\D(\\d{1,2})(?:"
                       "\\D(\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = stamp.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&m](int i) { return m.capturedView(i).toInt(); };
    const QDate day(number(3), number(2), number(1));
    const QTime time(number(4), number(5), number(6), m.capturedView(7).isEmpty() ? 0 : number(7));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

QString AuditLog::FileName(const QDateTime& day)
{
    return QXFile->GetDateFolder(day) + QStringLiteral("log.dat");
}

bool AuditLog::AppendLine(const QStringList& texts)
{
    if (!QXFile) {
        ReportFailure(QStringLiteral("log.dat: the file store is not open"));
        return false;
    }
    const QDateTime now = Clock::Now();
    QString error;
    if (!TQXFile::AppendLogLine(FileName(now), now, texts, &error)) {
        ReportFailure(error);
        return false;
    }
    failing = false;
    return true;
}

bool AuditLog::LogNewResult(const QString& eventType, const QString& membershipNumber, int index,
    const QString& status, const QString& newValue, const QString& bestResult)
{
    return AppendLine({ AuditActionName(AuditAction::NewResult), eventType, membershipNumber,
        QString::number(index), status, newValue, bestResult });
}

bool AuditLog::LogEditResult(const QString& eventType, const QString& membershipNumber, int index,
    const QString& status, const QString& oldValue, const QString& newValue, const QString& bestResult)
{
    return AppendLine({ AuditActionName(AuditAction::EditResult), eventType, membershipNumber,
        QString::number(index), status, oldValue, newValue, bestResult });
}

bool AuditLog::LogEditStatus(const QString& eventType, const QString& membershipNumber,
    const QString& oldStatus, const QString& newStatus)
{
    return AppendLine(
        { AuditActionName(AuditAction::EditStatus), eventType, membershipNumber, oldStatus, newStatus });
}

QString AuditLog::LastError()
{
    return lastError;
}

void AuditLog::Connect()
{
    SetAuditHook(&WriteChange);
}

void AuditLog::Disconnect()
{
    SetAuditHook({});
}
