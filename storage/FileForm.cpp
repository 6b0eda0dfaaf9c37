#include "storage/FileForm.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Documents.h"
#include "platform/ProgressTarget.h"
#include "platform/Prompts.h"
#include "platform/WorkerThread.h"
#include "storage/AuditLog.h"
#include "storage/SaveReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TQXFile* QXFile = nullptr;

namespace {
QMutex reportedMutex;
QSet<QString> reported;

// Shows the message once per key until Forget(key); from any thread, through the event loop, so the work
// that met the fault goes on first.
void ReportOnce(const QString& key, const QString& text)
{
    {
        QMutexLocker lock(&reportedMutex);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { Prompts::ShowMessage(text); }, Qt::QueuedConnection);
}

void Forget(const QString& key)
{
    QMutexLocker lock(&reportedMutex);
    reported.remove(key);
}

QString Reason(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

// Files that are there but could not be read, each with its stamp when that was found and the reason. A
// save would replace what the file holds with the little that was read: none is written over until it
// changes or goes.
struct UnreadFile {
    TQXFile::FileStampData stamp;
    QString error;
};
QMutex unreadMutex;
QHash<QString, UnreadFile> unread;
// Most runs find every file readable: a save then looks at no lock.
std::atomic_bool anyUnread { false };

// Marks the file; false when it was marked already as it stands, so that its fault is said once.
bool MarkUnread(const QString& path, const QString& error)
{
    const TQXFile::FileStampData stamp = TQXFile::FileStamp(path);
    QMutexLocker lock(&unreadMutex);
    const auto found = unread.constFind(path);
    if (found != unread.constEnd() && found->stamp == stamp)
        return false;
    unread.insert(path, { stamp, error });
    anyUnread = true;
    return true;
}

// Why a save may not write over the file: the reason it could not be read; nothing when it could, or when
// it changed since.
std::optional<QString> KeptUnread(const QString& path)
{
    if (!anyUnread)
        return std::nullopt;
    const TQXFile::FileStampData stamp = TQXFile::FileStamp(path);
    QMutexLocker lock(&unreadMutex);
    const auto found = unread.find(path);
    if (found == unread.end())
        return std::nullopt;
    if (found->stamp != stamp) {
        unread.erase(found);
        return std::nullopt;
    }
    return found->error + QStringLiteral(" (") + TQXFile::KeptUnreadReason + QLatin1Char(')');
}

// The folder, created when missing. A folder that cannot be made is reported once, where it fails: the
// levels below it fail in its wake and say nothing more.
QString InFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        Forget(folder);
        return folder;
    }
    const int error = errno;
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    if (QFileInfo(parent).isDir()) {
        const QString reason = QFileInfo::exists(QDir::cleanPath(folder))
            ? QStringLiteral("File exists (a file of that name is in the way)")
            : qt_error_string(error);
        ReportOnce(folder,
            QStringLiteral("The folder %1 could not be created: %2.\nNothing can be saved in it.")
                .arg(QDir::toNativeSeparators(folder), reason));
    }
    return folder;
}

// The folder of these levels, each created when missing. A folder that is there needs one look, which finds
// the levels above it too; only a missing one (or one reported before, so that a fixed fault is forgotten)
// is walked level by level.
QString InFolders(const QStringList& levels, const QString& joined)
{
    bool anyReported = false;
    {
        QMutexLocker lock(&reportedMutex);
        anyReported = !reported.isEmpty();
    }
    if (!anyReported && QFileInfo(joined).isDir())
        return joined;
    QString folder;
    for (const QString& level : levels)
        folder = InFolder(folder + level);
    return folder;
}

QString InFolders(const QStringList& levels)
{
    return InFolders(levels, levels.join(QString()));
}

enum class FolderDepth { Data, Centre, User, Date };

QStringList FolderLevels(FolderDepth depth, const QDateTime& day = {})
{
    QString root = Documents::Root();
    if (root.isEmpty())
        root = QDir::homePath();
    QStringList levels { root + QStringLiteral("/Brevanta/"), QStringLiteral("Mobile/") };
    const s_settings& s = QXData->currentSettings;
    if (depth >= FolderDepth::Centre && !s.current_centre.isEmpty())
        levels << TQXFile::SafeName(s.current_centre) + QLatin1Char('/');
    if (depth >= FolderDepth::User && !s.current_user.isEmpty())
        levels << TQXFile::SafeName(s.current_user) + QLatin1Char('/');
    if (depth >= FolderDepth::Date && day.date().year() > 2000)
        levels << day.date().toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('/');
    return levels;
}

bool IsWellFormedGuid(const QString& text)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(text).hasMatch();
}
} // namespace

TQXFile::TQXFile(QObject* parent)
    : QObject(parent)
    , eventThread(std::make_unique<WorkerThread>())
{
    setObjectName(QStringLiteral("QXFile"));
    eventThread->setObjectName(QStringLiteral("eventLoad"));
    eventThread->OnTerminate([this] { ThreadTerminate(); });
    AuditLog::Connect();
}

TQXFile::~TQXFile()
{
    AuditLog::Disconnect();
    // Quitting lets what is being written of the day reach the disk.
    FinishDayEntryWrite();
    // A load still running must end before the fields it reports through go away.
    eventThread->RequestStop();
    eventThread->Wait();
}

QString TQXFile::SafeName(const QString& text)
{
    if (text == QLatin1String("."))
        return QStringLiteral("_");
    if (text == QLatin1String(".."))
        return QStringLiteral("__");
    QString name = text;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<'
            || u == '>' || u == '|')
            c = QLatin1Char('_');
    }
    return name;
}

QString TQXFile::GetDataFolder() const
{
    return InFolders(FolderLevels(FolderDepth::Data));
}

QString TQXFile::GetCentreFolder() const
{
    return InFolders(FolderLevels(FolderDepth::Centre));
}

QString TQXFile::GetUserFolder() const
{
    return InFolders(FolderLevels(FolderDepth::User));
}

QString TQXFile::GetDateFolder(const QDateTime& day) const
{
    // Every file of a day lies here, and a keypad entry names three of them: the levels are worked out once
    // for the same root, centre, user and day (per thread, as the day's writer asks too), and only the look
    // at the disk is made each time.
    struct Levels {
        QString root;
        QString centre;
        QString user;
        QDate date;
        QStringList levels;
        QString joined;
    };
    thread_local std::optional<Levels> last;
    const s_settings& s = QXData->currentSettings;
    const QString root = Documents::Root();
    const QDate date = day.date();
    if (!last || last->date != date || last->root != root || last->centre != s.current_centre
        || last->user != s.current_user) {
        QStringList levels = FolderLevels(FolderDepth::Date, day);
        QString joined = levels.join(QString());
        last = Levels { root, s.current_centre, s.current_user, date, std::move(levels), std::move(joined) };
    }
    return InFolders(last->levels, last->joined);
}

QString TQXFile::GetNominationsFolder() const
{
    return InFolder(GetDateFolder(QXData->currentSettings.current_date) + QStringLiteral("Nominations/"));
}

QString TQXFile::GetPortraitsFolder() const
{
    const s_settings& s = QXData->currentSettings;
    QString folder = InFolder(GetDataFolder() + QStringLiteral("Portraits/"));
    if (!s.current_centre.isEmpty())
        folder = InFolder(folder + SafeName(s.current_centre) + QLatin1Char('/'));
    if (!s.current_user.isEmpty())
        folder = InFolder(folder + SafeName(s.current_user) + QLatin1Char('/'));
    return folder;
}

QString TQXFile::GetPortraitStagingFolder() const
{
    return InFolder(GetDataFolder() + QStringLiteral("Portraits/"));
}

QString TQXFile::GetSettingsFileName() const
{
    return GetDataFolder() + QStringLiteral("settings.dat");
}
QString TQXFile::GetEventFileName() const
{
    return GetDataFolder() + QStringLiteral("event_data.dat");
}
QString TQXFile::GetUserDataFileName() const
{
    return GetUserFolder() + QStringLiteral("user_data.dat");
}
QString TQXFile::GetMemberFileName() const
{
    return GetUserFolder() + QStringLiteral("member_data.dat");
}
QString TQXFile::GetCRFileName() const
{
    return GetUserFolder() + QStringLiteral("cr_data.dat");
}
QString TQXFile::GetPBFileName() const
{
    return GetUserFolder() + QStringLiteral("pb_data.dat");
}
QString TQXFile::GetFavouriteEventFileName() const
{
    return GetUserFolder() + QStringLiteral("favourite_events.dat");
}

QString TQXFile::GetHardwareInfoFileName(const t_hardware_info* record) const
{
    QString folder = GetUserFolder();
    if (record && !record->date.isEmpty())
        folder = InFolder(folder + SafeName(record->date) + QLatin1Char('/'));
    return folder + QStringLiteral("hardware_info.dat");
}

QString TQXFile::GetEventGUIDFileName(const QDateTime& day) const
{
    return GetDateFolder(day) + QStringLiteral("event_guid_data.dat");
}

QString TQXFile::GetEventResultGUIDFileName(const QDateTime& day) const
{
    return GetDateFolder(day) + QStringLiteral("event_result_guid_data.dat");
}

QString TQXFile::GetFeedbackFileName(const t_hardware_info* record) const
{
    if (!record || record->date.isEmpty())
        return {};
    return GetDateFolder(QXData->currentSettings.current_date) + QStringLiteral("feedback.dat");
}

QString TQXFile::GetNominationFileName(const QString& name) const
{
    return GetNominationsFolder() + NominationKey(name) + QStringLiteral(".dat");
}

QString TQXFile::GetPortraitFileName(const t_member_data* member) const
{
    // A member whose GUID names no file makes no folder either.
    if (member && !IsWellFormedGuid(member->memberGuid))
        return {};
    return PortraitFileIn(GetPortraitsFolder(), member);
}

QString TQXFile::PortraitFileIn(const QString& folder, const t_member_data* member)
{
    if (!member)
        return folder + QStringLiteral("unknown.png");
    return PortraitFileOf(folder, member->memberGuid);
}

QString TQXFile::PortraitFileOf(const QString& folder, const QString& memberGuid)
{
    if (!IsWellFormedGuid(memberGuid))
        return {};
    return folder + memberGuid + QStringLiteral(".png");
}

TQXFile::PortraitsOnDisk TQXFile::ListPortraits(const QString& folder)
{
    PortraitsOnDisk onDisk { folder, {} };
    for (QDirIterator it(onDisk.folder, QDir::Files); it.hasNext();)
        onDisk.files.insert(it.next());
    return onDisk;
}

TQXFile::PortraitFile TQXFile::FindPortraitFile(
    const t_member_data& member, const PortraitsOnDisk* onDisk) const
{
    PortraitFile file;
    file.path = onDisk ? PortraitFileIn(onDisk->folder, &member) : GetPortraitFileName(&member);
    file.there
        = !file.path.isEmpty() && (onDisk ? onDisk->files.contains(file.path) : QFileInfo::exists(file.path));
    return file;
}

bool TQXFile::HasUserContext() const
{
    const s_settings& s = QXData->currentSettings;
    return !s.current_centre.isEmpty() || !s.current_user.isEmpty();
}

namespace {
enum class Opened { Missing, Open, Failed };

// The file open for reading whole: the checks that every whole read makes, with ReadFile's errors.
Opened OpenWhole(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = Reason(path, reason);
        return Opened::Failed;
    };
    if (!file.exists())
        return Opened::Missing;
    if (file.size() > TQXFile::MaxReadSize) {
        // Read whole it would take memory and time and still load nothing useful.
        const QString reason = QStringLiteral("the file is too large to read (%1 MB; at most %2 MB)")
                                   .arg(file.size() / (1024 * 1024))
                                   .arg(TQXFile::MaxReadSize / (1024 * 1024));
        // Said here, for every reader: the loader that meets it says nothing more.
        if (MarkUnread(path, Reason(path, reason)))
            ReportOnce(
                path, QStringLiteral("%1 was not loaded: %2.").arg(QDir::toNativeSeparators(path), reason));
        return fail(reason);
    }
    if (!file.open(mode))
        return fail(file.errorString());
    return Opened::Open;
}

// The pieces of a file's lines are read into one buffer kept from file to file.
constexpr std::size_t PieceSize = TQXFile::FileLines::PieceSize;
QMutex keptPieceMutex;
std::vector<char> keptPiece;

std::vector<char> TakePieceBuffer()
{
    {
        QMutexLocker lock(&keptPieceMutex);
        if (!keptPiece.empty())
            return std::exchange(keptPiece, {});
    }
    // Filled, so that the system writes the first piece into pages that are there already.
    return std::vector<char>(PieceSize);
}

void KeepPieceBuffer(std::vector<char>&& buffer)
{
    // One grown for a line longer than a piece is let go.
    if (buffer.size() != PieceSize)
        return;
    QMutexLocker lock(&keptPieceMutex);
    if (keptPiece.empty())
        keptPiece = std::move(buffer);
}
} // namespace

bool TQXFile::ReadFile(const QString& path, QByteArray& buffer, QString* error)
{
    QFile file(path);
    switch (OpenWhole(file, path, QIODevice::ReadOnly, error)) {
    case Opened::Missing:
        return true;
    case Opened::Failed:
        return false;
    case Opened::Open:
        break;
    }
    buffer = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        buffer.clear();
        if (error)
            *error = Reason(path, file.errorString());
        return false;
    }
    return true;
}

TQXFile::FileLines::~FileLines()
{
    if (!buffer.empty())
        KeepPieceBuffer(std::move(buffer));
}

bool TQXFile::FileLines::Open(const QString& openPath, QString* openError)
{
    Q_ASSERT(!file);
    path = openPath;
    error = openError;
    file = std::make_unique<QFile>(path);
    // Unbuffered: each piece goes from the system straight into the buffer.
    switch (OpenWhole(*file, path, QIODevice::ReadOnly | QIODevice::Unbuffered, error)) {
    case Opened::Missing:
        return true;
    case Opened::Failed:
        failed = true;
        return false;
    case Opened::Open:
        break;
    }
    size = file->size();
    atEnd = false;
    buffer = TakePieceBuffer();
    return true;
}

bool TQXFile::FileLines::Next(QByteArrayView& line)
{
    while (true) {
        const char* data = buffer.data();
        const char* end = data + filled;
        for (const char* p = data + searched; p < end;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
            if (!cr || cr + 1 == end) {
                // A CR at the end of what is read may be followed by its LF in the next piece.
                p = cr ? cr : end;
                searched = std::size_t(p - data);
                break;
            }
            if (cr[1] == '\n') {
                line = QByteArrayView(data + begin, cr - (data + begin));
                consumed += (cr + 2 - data) - qsizetype(begin);
                begin = searched = std::size_t(cr + 2 - data);
                return true;
            }
            p = cr + 1;
            searched = std::size_t(p - data);
        }
        if (atEnd) {
            if (begin == filled)
                return false;
            // Text without a CR LF after it is the last line.
            line = QByteArrayView(data + begin, qsizetype(filled - begin));
            consumed += qsizetype(filled - begin);
            begin = searched = filled;
            return true;
        }
        if (!Fill())
            return false;
    }
}

bool TQXFile::FileLines::NextLines(QByteArray& out, qsizetype least)
{
    least = std::max<qsizetype>(least, 1);
    // What was read already comes first; once that is used up, the file is read straight into out.
    const auto fromBuffer = [&](qsizetype& size) {
        const auto n = std::min(qsizetype(filled - begin), out.size() - size);
        if (n > 0)
            std::memcpy(out.data() + size, buffer.data() + begin, std::size_t(n));
        begin += std::size_t(n);
        size += n;
    };
    out.resize(least);
    qsizetype size = 0;
    bool fromFile = false;
    fromBuffer(size);
    qsizetype cut = 0;
    while (true) {
        if (begin == filled) {
            if (!ReadInto(out, size))
                return false;
            fromFile = true;
        }
        if (begin == filled && atEnd) {
            // The rest of the text is lines, the last one perhaps without its CR LF.
            cut = size;
            break;
        }
        const auto end = std::string_view(out.data(), std::size_t(size)).rfind("\r\n");
        if (end != std::string_view::npos) {
            cut = qsizetype(end) + 2;
            break;
        }
        // A line longer than out.
        out.resize(out.size() * 2);
        fromBuffer(size);
    }
    if (cut == 0)
        return false;
    // What follows the last CR LF begins the next lines: still in the buffer unless the file was read.
    const auto tail = std::size_t(size - cut);
    if (!fromFile) {
        begin -= tail;
    } else if (tail) {
        if (buffer.size() < tail)
            buffer.resize(tail);
        std::memcpy(buffer.data(), out.data() + cut, tail);
        begin = 0;
        filled = tail;
    }
    searched = begin;
    out.resize(cut);
    consumed += cut;
    return true;
}

// Reads on into out after its first size bytes until out is full or the file ends; false when a read failed.
bool TQXFile::FileLines::ReadInto(QByteArray& out, qsizetype& size)
{
    begin = searched = filled = 0;
    while (size < out.size() && !atEnd) {
        const qint64 n = Read(out.data() + size, out.size() - size);
        if (n < 0)
            return false;
        size += qsizetype(n);
    }
    return true;
}

// One read into [into, into + most): the bytes read, 0 at the file's end, -1 when the read failed.
qint64 TQXFile::FileLines::Read(char* into, qint64 most)
{
    const qint64 n = file->read(into, most);
    if (n < 0) {
        failed = true;
        if (error)
            *error = Reason(path, file->errorString());
    }
    if (n <= 0)
        atEnd = true;
    return n;
}

bool TQXFile::FileLines::Fill()
{
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, filled - begin);
        filled -= begin;
        searched -= begin;
        begin = 0;
    }
    // A line longer than the buffer: the buffer grows until it holds the line.
    if (filled == buffer.size())
        buffer.resize(buffer.size() * 2);
    const qint64 n = Read(buffer.data() + filled, qint64(buffer.size() - filled));
    if (n < 0)
        return false;
    filled += std::size_t(n);
    return true;
}

TQXFile::FileStampData TQXFile::FileStamp(const QString& path)
{
#ifndef Q_OS_WIN
    // One look at the disk and no conversion to local time: every keypad entry's save asks.
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000 };
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return { info.size(), info.lastModified().toMSecsSinceEpoch() };
#endif
}

namespace {
// Writes on after a short write, so that the write that fails gives the system's reason.
bool WriteAll(QFileDevice& file, const QByteArray& text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const qint64 n = file.write(text.constData() + done, text.size() - done);
        if (n <= 0 || file.error() != QFileDevice::NoError)
            return false;
        done += n;
    }
    return true;
}

// The file's data on the disk before it is linked under its name, as QSaveFile does before its rename; the
// system's reason when that fails.
QString SyncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    const bool ok = _commit(file.handle()) == 0;
#else
    const bool ok = ::fdatasync(file.handle()) == 0;
#endif
    return ok ? QString() : qt_error_string(errno);
}

std::filesystem::path NativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
} // namespace

bool TQXFile::WriteText(const QString& path, const QByteArray& text, bool overwrite, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = Reason(path, reason);
        return false;
    };
    if (const auto kept = KeptUnread(path)) {
        if (error)
            *error = *kept;
        return false;
    }
    // Unbuffered, so that every write is checked where it happens: a buffered tail that fails inside
    // QSaveFile::commit() would still be renamed over the old file.
    if (overwrite || !QFileInfo::exists(path)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(file.errorString());
        if (!WriteAll(file, text)) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(reason);
        }
        if (!file.commit())
            return fail(file.errorString());
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(file.errorString());
    const qint64 before = file.size();
    if (!WriteAll(file, text)) {
        const QString reason = file.errorString();
        // Half a line would glue the next one onto it.
        file.resize(before);
        return fail(reason);
    }
    return true;
}

QString TQXFile::LogTimeStamp(const QDateTime& moment)
{
    const QLocale locale;
    auto separatorOf = [](const QString& format, QChar fallback) {
        for (const QChar c : format)
            if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
                return c;
        return fallback;
    };
    const QChar date = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar time = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return QLocale::c().toString(moment, QStringLiteral("dd%1MM%1yyyy HH%2mm%2ss.zzz").arg(date, time));
}

bool TQXFile::AppendLogLine(
    const QString& path, const QDateTime& moment, const QStringList& texts, QString* error)
{
    QString line = LogTimeStamp(moment) + QLatin1Char(',');
    for (const QString& text : texts)
        line += text + QLatin1Char(',');
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toLocal8Bit();
#ifndef Q_OS_WIN
    // A file that is there takes the line with one open, one look at its end, one write and one close: a
    // keypad entry logs a line before its result is saved.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        const auto fail = [&](int code) {
            if (error)
                *error = Reason(path, qt_error_string(code));
            return false;
        };
        const off_t before = ::lseek(fd, 0, SEEK_END);
        if (before < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int code = n < 0 ? errno : ENOSPC;
                // Half a line would glue the next one onto it.
                [[maybe_unused]] const int cut = ::ftruncate(fd, before);
                ::close(fd);
                return fail(code);
            }
            done += n;
        }
        return ::close(fd) == 0 || fail(errno);
    }
    // A file not there yet is made as every other (a folder in its place fails there, with its reason).
#endif
    return WriteText(path, bytes, false, error);
}

bool TQXFile::WriteFile(const QString& path, const QByteArray& text, QString* error)
{
    return WriteText(path, text, true, error);
}

bool TQXFile::WritePortraitFile(
    const QString& path, const QByteArray& png, const QString& stagingFolder, QString* error)
{
    StagedFile file { path, QString(), QString() };
    if (StageFile(file, png, Flush::ToDisk, stagingFolder) && CommitStagedFile(file))
        return true;
    if (error)
        *error = file.error;
    return false;
}

bool TQXFile::StageFile(StagedFile& file, const QByteArray& text, Flush flush, const QString& stagingFolder)
{
    auto fail = [&](const QString& reason) {
        file.error = Reason(file.path, reason);
        return false;
    };
    // Named as QSaveFile names its temporaries, so that one left by a kill is cleared by
    // RemoveStaleTemporaries.
    QFile out;
    for (int attempt = 0; !out.isOpen(); ++attempt) {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QString name = (stagingFolder.isEmpty() ? file.path : stagingFolder + QFileInfo(file.path).fileName())
            + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        out.setFileName(name);
        // A name taken already is tried again with other letters.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)
            && (attempt == 16 || !QFileInfo::exists(name)))
            return fail(out.errorString());
    }
    file.temporary = out.fileName();
    QString reason;
    if (!WriteAll(out, text))
        reason = out.errorString();
    else if (flush == Flush::ToDisk)
        reason = SyncToDisk(out);
    out.close();
    if (reason.isEmpty())
        return true;
    DiscardStagedFile(file);
    return fail(reason);
}

bool TQXFile::CommitStagedFile(StagedFile& file)
{
    if (const auto kept = KeptUnread(file.path)) {
        DiscardStagedFile(file);
        file.error = *kept;
        return false;
    }
    std::error_code code;
    std::filesystem::rename(NativePath(file.temporary), NativePath(file.path), code);
    if (!code) {
        file.temporary.clear();
        return true;
    }
    DiscardStagedFile(file);
    file.error = Reason(file.path, QString::fromStdString(code.message()));
    return false;
}

bool TQXFile::CommitNewStagedFile(StagedFile& file)
{
    // A link fails, where a rename would replace, when the name is taken.
    std::error_code code;
    std::filesystem::create_hard_link(NativePath(file.temporary), NativePath(file.path), code);
    DiscardStagedFile(file);
    if (!code || code == std::errc::file_exists)
        return true;
    file.error = Reason(file.path, QString::fromStdString(code.message()));
    return false;
}

void TQXFile::DiscardStagedFile(StagedFile& file)
{
    if (!file.temporary.isEmpty())
        QFile::remove(std::exchange(file.temporary, QString()));
}

void TQXFile::RemoveStaleTemporaries()
{
    // QSaveFile's temporary is the target's name, a dot and six random letters or digits.
    static const QRegularExpression ours(QStringLiteral("^[^.].*\\.(dat|png)\\.[A-Za-z0-9]{6}$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The portraits' own folders hold nothing but pictures: their temporaries are staged in the folder
    // above them.
    const QString portraits = QDir::cleanPath(GetPortraitStagingFolder());
    const std::function<void(const QString&)> sweep = [&](const QString& folder) {
        const QDir dir(folder);
        for (const QFileInfo& file :
            dir.entryInfoList({ QStringLiteral("*.dat.??????"), QStringLiteral("*.png.??????") },
                QDir::Files | QDir::Hidden | QDir::NoSymLinks))
            if (ours.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < before)
                QFile::remove(file.filePath());
        if (QDir::cleanPath(folder) == portraits)
            return;
        for (const QString& sub :
            dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot))
            sweep(dir.filePath(sub));
    };
    sweep(GetDataFolder());
}

void TQXFile::ReportUnreadable(const QString& path, const QString& what, const QString& error)
{
    if (!MarkUnread(path, error))
        return;
    const QString text = SaveReport::FailureText(what + QStringLiteral(" could not be read"), error,
        QStringLiteral("The program goes on without what it holds and writes nothing over it."));
    // Through the event loop, so that the load goes on first; said by this file store, or not at all once
    // it is gone.
    if (QXFile)
        QMetaObject::invokeMethod(
            QXFile, [text] { Prompts::ShowMessage(text); }, Qt::QueuedConnection);
}

void TQXFile::NoteUnreadable(const QString& path, const QString& error)
{
    MarkUnread(path, error);
}

void TQXFile::ReportWriteFailure(const QString& path, const QString& what, const QString& error)
{
    ReportOnce(QStringLiteral("write:") + path,
        SaveReport::ShownText(what + QStringLiteral(" could not be saved."), error,
            QStringLiteral("They are saved again at the next change.")));
}

void TQXFile::ForgetWriteFailure(const QString& path)
{
    Forget(QStringLiteral("write:") + path);
}

bool TQXFile::Failed(const QString& error)
{
    lastError = error;
    return false;
}

void TQXFile::ReportProgress(ProgressTarget* progress, const QString& text)
{
    TUtilities::ShowProgressText(progress, text);
}

void TQXFile::ReportCountProgress(
    WorkerThread* thread, ProgressTarget* progress, const QString& text, int total, int current)
{
    if (current > total)
        current = total;
    if (!thread) {
        TUtilities::ShowProgressCount(progress, text, total, current);
        return;
    }
    syncTarget = progress;
    syncText = text;
    syncTotal = total;
    syncCurrent = current;
    // Each hand-over waits for a turn of the interface thread: a long load makes no more than about a
    // hundred, in whole multiples of 97, where every 97th item of a centre's 200,000 PBs made 2,000 of them
    // and held the start-up for half a second.
    constexpr int mostHandOvers = 100;
    const int step = total < 100 ? 1
        : total < 1000           ? 13
                                 : 97 * std::max(1, (total + 97 * mostHandOvers - 1) / (97 * mostHandOvers));
    if (current % step == 0 || current == 1 || current == total)
        thread->Synchronize([this] { SyncProgress(); });
}

void TQXFile::SyncProgress()
{
    if (!syncTarget)
        return;
    syncTarget->SetText(syncCurrent || syncTotal
            ? TUtilities::ProgressCountText(syncText, syncTotal, syncCurrent)
            : syncText);
    syncTarget->SetMaximum(syncTotal);
    syncTarget->SetValue(syncCurrent);
}
