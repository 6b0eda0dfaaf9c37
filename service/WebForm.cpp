#include "service/WebForm.h"

TQXWeb* QXWeb = nullptr;

TQXWeb::TQXWeb(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("QXWeb"));
}
