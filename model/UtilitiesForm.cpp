#include "model/UtilitiesForm.h"

TUtilities* Utilities = nullptr;

TUtilities::TUtilities(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Utilities"));
}
