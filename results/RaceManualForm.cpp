/*
 * Names and titles the manual results widget; its global pointer starts null.
 */
#include "results/RaceManualForm.h"

TRaceManual* RaceManual = nullptr;

TRaceManual::TRaceManual(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RaceManual"));
    setWindowTitle(QStringLiteral("Manual Results"));
}
