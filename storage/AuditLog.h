#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The audit log "log.dat" in the date folder of the present day (not the working day): one time-stamped
// line per field result or status that an official enters or changes. Lines are only ever appended.
//
// A line is the time stamp, then the action and its values, each followed by ",", then CR LF:
//   New Result:  eventType, membershipNumber, index, status, new value, best result
//   Edit Result: eventType, membershipNumber, index, status, old value, new value, best result
//   Edit Status: eventType, membershipNumber, old status, new status
namespace AuditLog {
// The time stamp is TQXFile::LogTimeStamp. A time stamp written with any separators (another locale's
// included); nothing when it does not read.
std::optional<QDateTime> ReadTimeStamp(QStringView text);

// The day's log file, its date folder created on the way.
QString FileName(const QDateTime& day);

// Append one line to the present day's log. A line that cannot be written is kept and written, in order,
// before the next one, or by WritePending. False on failure, with the file's name and the system's reason
// in LastError(); the first failure after a good write is shown to the official after the change that logs
// it has gone through, unless a save of the same moment took it into its own message (TakeUntoldFailure).
bool AppendLine(const QStringList& texts);
// Writes the lines kept from failed appends; true when none is left. Called once a save has worked again.
bool WritePending();
int PendingLines();
// The failure the official has not been told of yet, with its file and reason; the caller tells it.
std::optional<QString> TakeUntoldFailure();
// While one lives, a failure is not told from the event loop: the save that follows takes it into its own
// message, or, when that save works, it is told once the last hold ends.
class ReportHold {
public:
    ReportHold();
    ~ReportHold();
    ReportHold(const ReportHold&) = delete;
    ReportHold& operator=(const ReportHold&) = delete;
};
// What happens to the lines of a failed write.
QString KeptText();
bool LogNewResult(const QString& eventType, const QString& membershipNumber, int index, const QString& status,
    const QString& newValue, const QString& bestResult);
bool LogEditResult(const QString& eventType, const QString& membershipNumber, int index,
    const QString& status, const QString& oldValue, const QString& newValue, const QString& bestResult);
bool LogEditStatus(const QString& eventType, const QString& membershipNumber, const QString& oldStatus,
    const QString& newStatus);
QString LastError();

// Routes the result record's audit hook to this log; the file store connects it while it exists.
void Connect();
void Disconnect();
} // namespace AuditLog
