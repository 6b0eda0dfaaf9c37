#include "storage/ui/LogForm.h"

TQXLog* QXLog = nullptr;

TQXLog::TQXLog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QXLog"));
    setWindowTitle(QStringLiteral("Log"));
}
