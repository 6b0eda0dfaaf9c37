#include "storage/AuditLog.h"

#include "model/AuditHook.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <deque>

namespace {
QString lastError;
bool failing = false;
// A failure the official has not been told of yet: a save failing in the same moment says it in its own
// message, otherwise it is said from the event loop.
bool untold = false;

// A line that could not be written yet, with the moment of its change, which names its day's file.
struct PendingLine {
    QDateTime moment;
    QStringList texts;
};
std::deque<PendingLine> pending;

int reportHolds = 0;

// Shown from the event loop, so the entry that logged goes through first and is never held up.
void TellFromTheLoop()
{
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                if (reportHolds > 0)
                    return;
                if (const auto error = AuditLog::TakeUntoldFailure())
                    Prompts::ShowMessage(SaveReport::FailureText(
                        QStringLiteral("The audit log could not be written"), *error, AuditLog::KeptText()));
            },
            Qt::QueuedConnection);
}

void ReportFailure(const QString& error)
{
    lastError = error;
    if (std::exchange(failing, true))
        return;
    untold = true;
    TellFromTheLoop();
}

// Writes the lines that wait, oldest first; stops at the first that fails.
bool WriteWaitingLines()
{
    if (!QXFile) {
        ReportFailure(QStringLiteral("log.dat: the file store is not open"));
        return false;
    }
    while (!pending.empty()) {
        const PendingLine& line = pending.front();
        QString error;
        if (!TQXFile::AppendLogLine(AuditLog::FileName(line.moment), line.moment, line.texts, &error)) {
            ReportFailure(error);
            return false;
        }
        pending.pop_front();
    }
    failing = false;
    untold = false;
    return true;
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
    // Kept until written: a line never overtakes one that waits.
    pending.push_back({ Clock::Now(), texts });
    return WriteWaitingLines();
}

bool AuditLog::WritePending()
{
    return pending.empty() || WriteWaitingLines();
}

int AuditLog::PendingLines()
{
    return int(pending.size());
}

AuditLog::ReportHold::ReportHold()
{
    ++reportHolds;
}

AuditLog::ReportHold::~ReportHold()
{
    if (--reportHolds == 0 && untold)
        TellFromTheLoop();
}

std::optional<QString> AuditLog::TakeUntoldFailure()
{
    if (!std::exchange(untold, false))
        return std::nullopt;
    return lastError;
}

QString AuditLog::KeptText()
{
    return QStringLiteral("Its lines are kept and written as soon as writing works again.");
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
    pending.clear();
    failing = false;
    untold = false;
    SetAuditHook(&WriteChange);
}

void AuditLog::Disconnect()
{
    SetAuditHook({});
    // A last try for the lines that wait, with no message left to show; what the file store cannot take
    // now is gone with it.
    failing = true;
    if (!pending.empty() && QXFile)
        WriteWaitingLines();
    pending.clear();
    untold = false;
}
