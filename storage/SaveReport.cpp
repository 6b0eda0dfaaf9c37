/*
 * Turns the outcome of a save into a message for the official. A failed save's error text is
 * matched against known phrases to find a plain reason, which is put before the raw error with the
 * data folder's path shortened. Repeating saves go through a filter that shows a failure once and
 * stays quiet until that kind of save succeeds. That memory lasts as long as the same file store
 * is in use.
 */
#include "storage/SaveReport.h"

#include "platform/Prompts.h"
#include "storage/FileForm.h"

#include <QDir>
#include <QPointer>
#include <QSet>

namespace {
// The kinds of repeating save whose failure the official has been told of, for this file store.
QSet<QString> failing;
// A QPointer turns null when its store is destroyed, so a new store at the same address is not
// taken for the old one.
QPointer<TQXFile> failingStore;
} // namespace

bool SaveReport::Shown(bool saved, const QString& what, const QString& reason)
{
    if (saved)
        return true;
    Prompts::ShowMessage(ShownText(what, reason.isEmpty() ? QXFile->LastError() : reason));
    return false;
}

// Here `what` is a full sentence and the plain reason gets its own line, whereas FailureText joins
// the two with a colon and adds the full stop itself.
QString SaveReport::ShownText(const QString& what, const QString& error, const QString& next)
{
    QString text = what;
    if (const QString plain = PlainReason(error); !plain.isEmpty())
        text += QLatin1Char('\n') + plain.front().toUpper() + plain.mid(1) + QLatin1Char('.');
    if (!next.isEmpty())
        text += QLatin1Char('\n') + next;
    return text + QStringLiteral("\n\n") + InDataFolder(error);
}

bool SaveReport::ShownOnce(bool saved, const QString& what, const QString& reason)
{
    if (failingStore != QXFile) {
        failing.clear();
        failingStore = QXFile;
    }
    if (saved) {
        // Forgetting the kind on success lets its next failure be shown again.
        failing.remove(what);
        return true;
    }
    // The key is the wording of `what` alone, so a text that varies between saves would be shown
    // each time, and a changed reason is not.
    if (failing.contains(what))
        return false;
    failing.insert(what);
    return Shown(false, what, reason);
}

bool SaveReport::SaveSettings()
{
    return Shown(QXFile->SaveSettings(), QStringLiteral("The settings could not be saved."));
}

QString SaveReport::InDataFolder(const QString& text)
{
    if (!QXFile)
        return text;
    QString folder = QDir::toNativeSeparators(QXFile->GetDataFolder());
    QString cut = text;
    // The folder with its separator goes first, so a path inside it such as /data/a.dat becomes
    // a.dat.
    cut.replace(folder, QString());
    // A folder named without its closing separator is the data folder itself.
    if (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return cut.replace(folder, QStringLiteral("the data folder"));
}

bool SaveReport::DiskFull(const QString& error)
{
    // A file past the size the system allows fails as a full disk does.
    for (const char* words : { "No space left", "File too large", "quota exceeded" })
        if (error.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

// The first match wins, and an error with no known phrase gives an empty string, on which the
// callers leave the reason out.
QString SaveReport::PlainReason(const QString& error)
{
    const auto has
        = [&](const char* words) { return error.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // Before the system's words, which the kept file's reason quotes.
    if (has(TQXFile::KeptUnreadReason))
        return QStringLiteral("the file there could not be read, so it is kept as it is");
    if (has(TQXFile::HeaderUnreadReason))
        return QStringLiteral("its first line is damaged");
    if (DiskFull(error))
        return QStringLiteral("the disk is full");
    if (has("Permission denied") || has("Read-only file system") || has("Operation not permitted"))
        return QStringLiteral("the folder cannot be written");
    if (has("Is a directory") || has("refers to a directory") || has("a file of that name is in the way"))
        return QStringLiteral("a folder stands where the file belongs");
    if (has("Input/output error"))
        return QStringLiteral("the disk could not be read or written");
    return {};
}

QString SaveReport::FailureText(const QString& what, const QString& error, const QString& next)
{
    const QString plain = PlainReason(error);
    QString text = what + (plain.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + plain + '.');
    if (!next.isEmpty())
        text += QLatin1Char('\n') + next;
    if (!error.isEmpty())
        text += QStringLiteral("\n\n") + InDataFolder(error);
    return text;
}
