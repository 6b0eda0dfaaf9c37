#include "storage/SaveReport.h"

#include "platform/Prompts.h"
#include "storage/FileForm.h"

bool SaveReport::Shown(bool saved, const QString& what)
{
    if (!saved)
        Prompts::ShowMessage(what + QLatin1Char('\n') + QXFile->LastError());
    return saved;
}

bool SaveReport::SaveSettings()
{
    return Shown(QXFile->SaveSettings(), QStringLiteral("The settings could not be saved."));
}
