#include "storage/SaveReport.h"

#include "platform/Prompts.h"
#include "storage/FileForm.h"

#include <QPointer>
#include <QSet>

namespace {
// The kinds of repeating save whose failure the official has been told of, for this file store.
QSet<QString> failing;
QPointer<TQXFile> failingStore;
} // namespace

bool SaveReport::Shown(bool saved, const QString& what, const QString& reason)
{
    if (!saved)
        Prompts::ShowMessage(what + QLatin1Char('\n') + (reason.isEmpty() ? QXFile->LastError() : reason));
    return saved;
}

bool SaveReport::ShownOnce(bool saved, const QString& what, const QString& reason)
{
    if (failingStore != QXFile) {
        failing.clear();
        failingStore = QXFile;
    }
    if (saved) {
        failing.remove(what);
        return true;
    }
    if (failing.contains(what))
        return false;
    failing.insert(what);
    return Shown(false, what, reason);
}

bool SaveReport::SaveSettings()
{
    return Shown(QXFile->SaveSettings(), QStringLiteral("The settings could not be saved."));
}
