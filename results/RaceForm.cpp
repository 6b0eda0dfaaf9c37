#include "results/RaceForm.h"

TRace* Race = nullptr;

TRace::TRace(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Race"));
    setWindowTitle(QStringLiteral("Results"));
}

void TRace::SaveResults() { }
