/*
 * Packs a data folder into one zip file in the documents folder on a worker thread. StartZip
 * copies the folder and the names into members, ZipDataFolder builds the archive from them on the
 * worker, and ZipThreadTerminate reports the end. zipPath names the current archive and is empty
 * when there is none; the file belongs to this object, which deletes it before the next packing
 * and in Shutdown.
 */
#include "support/SupportArchive.h"

#include "model/DataForm.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/Prompts.h"
#include "storage/FileForm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <zip.h>

#include <list>

namespace {
#if defined(Q_OS_WIN)
constexpr auto platformWord = "Windows";
#elif defined(Q_OS_IOS)
constexpr auto platformWord = "iOS";
#elif defined(Q_OS_ANDROID)
constexpr auto platformWord = "Android";
#else
// Any platform not named above gets this word as well.
constexpr auto platformWord = "Linux";
#endif

const QString compressFailed = QStringLiteral("Could not compress files");

// libzip removes an archive without entries when it closes, so an empty one is written by hand: the
// end-of-central-directory record alone.
bool WriteEmptyArchive(const QString& path)
{
    QFile file(path);
    // Four signature bytes and 18 zeros make 22 bytes, the whole file. The flush below makes a
    // write error that buffering would hide, such as a full disk, count as a failure.
    const QByteArray record = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(record) == record.size()
        && file.flush();
}

QString ZipErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}
} // namespace

SupportArchive::SupportArchive(QObject* parent)
    : QObject(parent)
    , ZipThread(new WorkerThread(this))
    , packer([](const QString& folder, const QString& path, bool compress) {
        // The wrapper is needed because PackFolder takes a fourth parameter, which the packer type
        // does not have; the error text is dropped here.
        return PackFolder(folder, path, compress);
    })
{
    ZipThread->OnTerminate([this] { ZipThreadTerminate(); });
}

SupportArchive::~SupportArchive()
{
    Shutdown();
}

QString SupportArchive::ArchiveName(const QString& centre, const QString& user, const QDateTime& now)
{
    QString name = QStringLiteral("Ardenta ") + QLatin1String(platformWord) + QStringLiteral(" - ")
        + TQXFile::SafeName(centre);
    // Without a user the brackets are left out. The time is written with a hyphen because Windows
    // allows no colon in a file name, and two packings within one minute get the same name.
    if (!user.isEmpty())
        name += QStringLiteral(" [") + TQXFile::SafeName(user) + QLatin1Char(']');
    return name + QStringLiteral(" - ") + now.toString(QStringLiteral("yyyy-MM-dd HH-mm"))
        + QStringLiteral(".zip");
}

bool SupportArchive::PackFolder(const QString& folder, const QString& path, bool compress, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // There is no archive handle to ask for the text, so it is made from the returned code
        // alone.
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        if (error)
            *error = QString::fromLocal8Bit(zip_error_strerror(&failure));
        zip_error_fini(&failure);
        return false;
    }
    QStringList files;
    const QDir base(folder);
    // Hidden files are packed, symbolic links are not, and a folder without files leaves no trace
    // in the archive. The iterator promises no order, so the list is sorted to make the entry
    // order repeatable.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();

    // The buffers must live until zip_close, which is when libzip compresses them.
    std::list<QByteArray> contents;
    QString failure;
    for (const QString& file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            failure = file + QStringLiteral(": ") + in.errorString();
            break;
        }
        contents.push_back(in.readAll());
        // Names are relative to the folder with forward slashes, as zip entries need, so no path
        // of this machine enters the archive.
        const QByteArray name = base.relativeFilePath(file).toUtf8();
        // The final 0 tells libzip not to free the buffer; contents owns it.
        zip_source_t* source
            = zip_source_buffer(archive, contents.back().constData(), contents.back().size(), 0);
        const zip_int64_t index = source
            ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
            : -1;
        if (index < 0) {
            // libzip takes over the source only when the add succeeds, so after a failure it must
            // be freed here.
            if (source)
                zip_source_free(source);
            failure = ZipErrorText(archive);
            break;
        }
        if (zip_set_file_compression(
                archive, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0)
            != 0) {
            failure = ZipErrorText(archive);
            break;
        }
    }
    // Must be counted now, because a successful zip_close frees the archive handle.
    const bool empty = zip_get_num_entries(archive, 0) == 0;
    // A failed zip_close leaves the handle open, so its error text is read first and then it is
    // discarded. After an earlier failure the archive is discarded without being written.
    if (failure.isEmpty() && zip_close(archive) != 0) {
        failure = ZipErrorText(archive);
        zip_discard(archive);
    } else if (!failure.isEmpty()) {
        zip_discard(archive);
    }
    if (failure.isEmpty() && empty && !WriteEmptyArchive(path))
        failure = QStringLiteral("Could not write ") + path;
    if (!failure.isEmpty()) {
        QFile::remove(path);
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

bool SupportArchive::Busy() const
{
    return ZipThread->IsRunning();
}

bool SupportArchive::StartZip()
{
    if (Busy())
        return false;
    // A super user packs the whole centre's folder, others only their own. These values are fixed
    // before the thread starts, so the worker does not read the settings while the interface may
    // change them.
    packFolder = QXData->IsSuperUser() ? QXFile->GetCentreFolder() : QXFile->GetUserFolder();
    packCentre = QXData->currentSettings.current_centre;
    packUser = QXData->currentSettings.current_user;
    closeRequested = false;
    ZipThread->Run([this](WorkerThread&) { ZipDataFolder(); });
    return true;
}

void SupportArchive::ZipDataFolder()
{
    zipError.clear();
    // The previous archive goes first, since zipPath is about to be overwritten and its old name
    // would be lost.
    if (!zipPath.isEmpty() && QFile::exists(zipPath))
        QFile::remove(zipPath);
    QString documents = Documents::Root();
    if (documents.isEmpty())
        documents = QDir::homePath();
    zipDisplayName = ArchiveName(packCentre, packUser, Clock::Now());
    zipPath = QDir(documents).filePath(zipDisplayName);

    // Creating the file first shows whether the folder can be written before any packing is tried.
    QFile blank(zipPath);
    const bool created = blank.open(QIODevice::WriteOnly | QIODevice::Truncate);
    blank.close();
    // Deflate is tried first, and the stored form only when that fails; if the blank file could
    // not be created, neither runs.
    if (!created || !(packer(packFolder, zipPath, true) || packer(packFolder, zipPath, false))) {
        QFile::remove(zipPath);
        zipError = compressFailed;
        zipPath.clear();
        closeRequested = true;
    }
}

void SupportArchive::ZipThreadTerminate()
{
    if (!zipError.isEmpty())
        Prompts::ShowMessage(zipError);
    // Emitted after a failure too; zipError and closeRequested tell the listener which it was.
    emit ZipFinished();
}

void SupportArchive::Shutdown()
{
    ZipThread->RequestStop();
    // The file may be deleted only once the worker has ended, as the worker writes both it and
    // zipPath. The packing does not look at the stop request, so a running one is completed first.
    ZipThread->Wait();
    if (!zipPath.isEmpty() && QFile::exists(zipPath))
        QFile::remove(zipPath);
    zipPath.clear();
}
