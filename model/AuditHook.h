#pragma once
#include <QString>
#include <functional>

// The audit log lives in storage, above this folder; a result record reaches it through this hook, which
// the audit log installs at start-up. Without a hook nothing is logged.

enum class AuditAction { NewResult, EditResult, EditStatus };

// "New Result", "Edit Result" or "Edit Status": the action's text in the log line.
QString AuditActionName(AuditAction action);

// One logged change. The fields a log line takes, by action:
//   NewResult:  eventType, membershipNumber, resultIndex, status, newText, bestResult
//   EditResult: eventType, membershipNumber, resultIndex, status, oldText, newText, bestResult
//   EditStatus: eventType, membershipNumber, oldText (old status), newText (new status)
struct AuditChange {
    AuditAction action = AuditAction::NewResult;
    QString eventType;
    QString membershipNumber;
    int resultIndex = 0;
    QString status;
    QString oldText;
    QString newText;
    QString bestResult;
};

using AuditHook = std::function<void(const AuditChange&)>;

// Installs (or, with an empty function, removes) the hook.
void SetAuditHook(AuditHook hook);

// Hands the change to the hook. A failing log must never abort the entry that logs it, so anything the
// hook throws stops here; the log reports its own failures.
void LogAuditChange(const AuditChange& change);
