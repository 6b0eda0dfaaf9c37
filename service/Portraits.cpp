#include "model/DataForm.h"
#include "model/Portrait.h"
#include "platform/WorkerThread.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace {
// A portrait is a small picture; a reply beyond this is no portrait and is not read into memory.
constexpr qint64 MaxPortraitBytes = 16 * 1024 * 1024;
// How often a fetch looks whether the walk was told to stop.
constexpr int StopPollMs = 25;
// Saved portraits read before the interface thread takes them: a few milliseconds of reading.
constexpr std::size_t SavedPortraitBatch = 64;

QString PortraitNotSaved()
{
    return QStringLiteral("The member's picture could not be saved.");
}

struct PortraitReply {
    bool ok = false;
    QByteArray bytes;
};

// One GET on the worker's thread with a network client of its own. An HTTP error status, a reply cut
// short, a time-out without any bytes moving and a stop of the walk are all failures.
PortraitReply FetchPortrait(const WorkerThread& thread, const QUrl& address, int timeoutMs)
{
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QTimer stopPoll;
    stopPoll.setInterval(StopPollMs);
    QObject::connect(&stopPoll, &QTimer::timeout, reply.get(), [&] {
        if (thread.StopRequested())
            reply->abort();
    });
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 received, qint64) {
            if (received > MaxPortraitBytes)
                reply->abort();
        });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stopPoll.start();
    if (!reply->isFinished())
        loop.exec();

    PortraitReply out;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400 || thread.StopRequested())
        return out;
    out.bytes = reply->readAll();
    out.ok = true;
    return out;
}
} // namespace

bool TQXWeb::IsPortraitAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !address.host().isEmpty();
}

bool TQXWeb::PortraitWalkRunning() const
{
    return ThreadPortrait->IsRunning();
}

void TQXWeb::StartPortraitThread()
{
    if (ThreadPortrait->IsRunning()) {
        portraitRestartPending = true;
        return;
    }
    // The walk works on the list as it stands now; the records stay alive while it holds them, whatever
    // becomes of the store's list meanwhile. The portraits saved earlier come first: the member load leaves
    // their reading to the walk, since a centre's thousands of pictures held the start-up for most of a
    // second.
    std::vector<PortraitJob> jobs;
    std::vector<PortraitJob> fetches;
    for (const auto& entry : QXData->memberList) {
        const std::shared_ptr<t_member_data>& member = entry.second;
        if (!member)
            continue;
        // The files are named by the walk: twenty thousand names held the interface for 50 ms.
        if (member->memberportraitdownloaded) {
            if (member->portrait.isNull())
                jobs.push_back({ member, QUrl(), member->memberGuid });
            continue;
        }
        if (member->memberportrait.isEmpty())
            continue;
        const QUrl address(member->memberportrait);
        if (IsPortraitAddress(address))
            fetches.push_back({ member, address, member->memberGuid });
    }
    portraitWalkFetches = !fetches.empty();
    jobs.insert(jobs.end(), std::make_move_iterator(fetches.begin()), std::make_move_iterator(fetches.end()));
    if (jobs.empty())
        return;
    const int timeoutMs = requestTimeoutMs;
    ThreadPortrait->Run([this, jobs = std::move(jobs), folder = QXFile->GetPortraitsFolder(),
                            staging = QXFile->GetPortraitStagingFolder(), timeoutMs](WorkerThread& thread) {
        ThreadPortraitRun(thread, jobs, folder, staging, timeoutMs);
    });
}

void TQXWeb::StopPortraitThread()
{
    portraitRestartPending = false;
    if (ThreadPortrait)
        ThreadPortrait->RequestStop();
}

void TQXWeb::ThreadPortraitRun(WorkerThread& thread, const std::vector<PortraitJob>& jobs,
    const QString& folder, const QString& staging, int timeoutMs)
{
    // Saved portraits reach the interface thread in batches: one turn of it for each, not for each picture.
    std::vector<std::pair<t_member_data*, QImage>> read;
    const auto showRead = [&] {
        if (read.empty())
            return;
        thread.Synchronize([&] {
            if (thread.StopRequested())
                return;
            for (auto& [member, picture] : read)
                if (member->portrait.isNull())
                    ShowPortrait(*member, picture);
        });
        read.clear();
    };
    for (const PortraitJob& job : jobs) {
        if (thread.StopRequested())
            return;
        const QString path = TQXFile::PortraitFileOf(folder, job.memberGuid);
        if (job.address.isEmpty()) {
            // A file that is not a picture leaves the member without one, as a load of it did.
            if (path.isEmpty())
                continue;
            if (QImage picture = Portrait::Read(path); !picture.isNull())
                read.emplace_back(job.member.get(), std::move(picture));
            if (read.size() >= SavedPortraitBatch)
                showRead();
            continue;
        }
        showRead();
        const PortraitReply reply = FetchPortrait(thread, job.address, timeoutMs);
        if (!reply.ok)
            continue; // stays untried: the next walk asks again
        // Decoding a camera's picture takes up to seconds: it happens here, and so does the write of its
        // file; the interface thread only takes the small picture.
        QImage picture;
        std::optional<bool> written;
        QString error;
        if (reply.bytes.size() > PortraitThreshold) {
            picture = Portrait::Decode(reply.bytes);
            // A file's write and sync stood the interface still for up to 44 ms.
            const QByteArray png = Portrait::EncodePng(picture);
            if (!path.isEmpty() && !png.isEmpty())
                written = TQXFile::WritePortraitFile(path, png, staging, &error);
        }
        // A stop is asked for on the interface thread, so checking it there leaves no gap.
        thread.Synchronize([&] {
            if (thread.StopRequested())
                return;
            job.member->memberportraitdownloaded = true;
            if (picture.isNull())
                return;
            if (written)
                SaveReport::ShownOnce(*written, PortraitNotSaved(), error);
            ShowPortrait(*job.member, picture);
        });
    }
    showRead();
}

void TQXWeb::LoadPortraitFromStream(t_member_data& member, const QByteArray& bytes)
{
    const QImage picture = Portrait::Decode(bytes);
    if (!picture.isNull())
        InstallPortrait(member, picture, Portrait::EncodePng(picture));
}

void TQXWeb::InstallPortrait(t_member_data& member, const QImage& picture, const QByteArray& png)
{
    const QString path = QXFile->GetPortraitFileName(&member);
    if (!path.isEmpty() && !png.isEmpty()) {
        QString error;
        SaveReport::ShownOnce(
            TQXFile::WritePortraitFile(path, png, QXFile->GetPortraitStagingFolder(), &error),
            PortraitNotSaved(), error);
    }
    ShowPortrait(member, picture);
}

void TQXWeb::ShowPortrait(t_member_data& member, const QImage& picture)
{
    member.portrait = picture;
    Q_EMIT QXData->PortraitChanged(&member);
}

void TQXWeb::ThreadPortraitAfterExecute()
{
    // A stopped walk belonged to a login that has ended; a start remembered since is the next login's.
    if (!ThreadPortrait->StopRequested() && portraitWalkFetches)
        SaveReport::ShownOnce(QXFile->SaveMembers(), QStringLiteral("The members could not be saved."));
    if (portraitRestartPending) {
        portraitRestartPending = false;
        StartPortraitThread();
    }
}
