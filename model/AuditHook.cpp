/*
 * Passes changes to a single process-wide function slot; installing another hook replaces the one
 * before.
 */
#include "model/AuditHook.h"

namespace {
AuditHook auditHook;
}

QString AuditActionName(AuditAction action)
{
    switch (action) {
    case AuditAction::NewResult:
        return QStringLiteral("New Result");
    case AuditAction::EditResult:
        return QStringLiteral("Edit Result");
    case AuditAction::EditStatus:
        return QStringLiteral("Edit Status");
    }
    // Q_ASSERT vanishes from release builds, where a value outside the enum gives an empty text.
    Q_ASSERT(false);
    return {};
}

void SetAuditHook(AuditHook hook)
{
    auditHook = std::move(hook);
}

void LogAuditChange(const AuditChange& change)
{
    if (!auditHook)
        return;
    try {
        auditHook(change);
    } catch (...) {
    }
}
