/*
 * Drives the background walk that fetches member portraits, using a local sample service, and
 * checks the results in the member records, the portraits folder, the member file and the
 * service's request log. A test signs in through a ServiceFixture, adds members whose addresses
 * point at the service, and scripts faults where it needs them. It then starts the walk directly
 * or by loading the member file, and waits until PortraitWalkRunning() turns false before it
 * trusts the final state. Records are held by shared pointer, so a test can read what the walk did
 * to a member even after the list has changed.
 */
#include "model/DataForm.h"
#include "platform/Prompts.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QSet>
#include <QtTest>
#include <sys/stat.h>

namespace {
// Pads n to twelve decimal digits, so 2 gives 6d000000-0000-4000-8000-000000000002. The tests
// expect a portrait's file to be named after this guid with ".png" added.
QString MemberGuid(int n)
{
    return QStringLiteral("6d000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A member of the store whose portrait is the sample service's picture `name` (no address for an empty one).
std::shared_ptr<t_member_data> AddMember(const ServiceFixture& f, int n, const QString& name)
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = MemberGuid(n);
    member->memberID = QString::number(n);
    member->firstname = name;
    // With an empty name the address stays empty, so the walk has nothing to ask for unless the
    // test sets an address itself.
    if (!name.isEmpty())
        member->memberportrait = f.service.BaseAddress() + QStringLiteral("portraits/") + name;
    QXData->memberList.Add(member);
    return member;
}

// An empty name leaves the path at "portraits/", which the overlap test uses to slow all its
// pictures with one fault. The negative count stands in place of a number of uses, since one fault
// may have to serve several requests.
SampleFault PortraitFault(const QString& name)
{
    SampleFault fault;
    fault.path = QStringLiteral("portraits/") + name;
    fault.times = -1;
    return fault;
}

// The picture names asked for, in order of arrival (a dropped connection may be asked for again).
QStringList PortraitRequests(const SampleService& service)
{
    QStringList names;
    // Cuts the ten characters of "portraits/" off the path, so "portraits/a" is compared simply as
    // "a".
    for (const ReceivedRequest& r : service.ReceivedFor(QStringLiteral("portraits/")))
        names << r.path.mid(int(qstrlen("portraits/")));
    return names;
}
// Drops order and repeats, for tests where a dropped connection may bring the same name in twice.
QSet<QString> Distinct(const QStringList& names)
{
    return QSet<QString>(names.begin(), names.end());
}

// Waits with the event loop running, so signals and replies are still delivered meanwhile. It
// gives false after 20 seconds, and true at once when no walk is running, so a true result alone
// does not prove that a walk took place.
bool WaitForWalk()
{
    return QTest::qWaitFor([] { return !QXWeb->PortraitWalkRunning(); }, 20000);
}

// One even grey compresses very well, so a picture thousands of pixels wide still makes a small
// reply body. The tests can thus vary the decoded size without sending much data.
QByteArray GreyPng(QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(100);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lists plain files and leaves out folders. A missing portraits folder gives an empty list, the
// same as an empty one.
QStringList PortraitFiles()
{
    return QDir(QXFile->GetPortraitsFolder()).entryList(QDir::Files);
}
} // namespace

// Each test declares its fixture first, so it is destroyed last, after the member pointers and
// prompts that the test holds.
class PortraitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkTakesPicturesOverTheThresholdAndRetriesFailures()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        // The exact and garbage bodies lie at the threshold and one byte above it. Neither is an
        // image, and both members are expected to count as downloaded with a null portrait.
        SampleFault exact = PortraitFault(QStringLiteral("exact"));
        exact.body = SampleFault::Body::Text;
        exact.text = QByteArray(TQXWeb::PortraitThreshold, 'x');
        SampleFault garbage = PortraitFault(QStringLiteral("garbage"));
        garbage.body = SampleFault::Body::Text;
        garbage.text = QByteArray(TQXWeb::PortraitThreshold + 1, 'x');
        // A 404 and a dropped connection are the two failures that must leave the flag false, so
        // that a later walk tries again.
        SampleFault missing = PortraitFault(QStringLiteral("missing"));
        missing.status = 404;
        SampleFault dropped = PortraitFault(QStringLiteral("dropped"));
        dropped.dropConnection = true;
        for (const SampleFault& fault : { exact, garbage, missing, dropped })
            f.service.Script(fault);
        const auto mExact = AddMember(f, 1, QStringLiteral("exact"));
        const auto mPicture = AddMember(f, 2, QStringLiteral("picture"));
        const auto mGarbage = AddMember(f, 3, QStringLiteral("garbage"));
        const auto mMissing = AddMember(f, 4, QStringLiteral("missing"));
        const auto mDropped = AddMember(f, 5, QStringLiteral("dropped"));
        const auto mNone = AddMember(f, 6, QString());
        int changes = 0;
        // A failed QCOMPARE leaves just the lambda, before the count goes up, but still fails the
        // test. The count is checked after the walk.
        QObject::connect(QXData, &TQXData::PortraitChanged, [&](const t_member_data* m) {
            QCOMPARE(m, mPicture.get());
            ++changes;
        });

        QXWeb->StartPortraitThread();
        // Asked before the event loop gets a turn: the walk must count as running as soon as the
        // start call returns, or WaitForWalk could come back too early.
        QVERIFY(QXWeb->PortraitWalkRunning());
        QVERIFY(WaitForWalk());

        QCOMPARE(Distinct(PortraitRequests(f.service)),
            QSet<QString>({ "exact", "picture", "garbage", "missing", "dropped" }));
        // The flag means that an answer came and was dealt with, not that there is a picture:
        // exact and garbage are true although their portraits are null.
        QCOMPARE(QList<bool>({ mExact->memberportraitdownloaded, mPicture->memberportraitdownloaded,
                     mGarbage->memberportraitdownloaded, mMissing->memberportraitdownloaded,
                     mDropped->memberportraitdownloaded, mNone->memberportraitdownloaded }),
            QList<bool>({ true, true, true, false, false, false }));
        QVERIFY(mExact->portrait.isNull());
        // The sample's 64 x 64 picture, kept at the size the cards show.
        QCOMPARE(mPicture->portrait.size(), QSize(50, 50));
        QVERIFY(mGarbage->portrait.isNull());
        QCOMPARE(changes, 1);
        QCOMPARE(PortraitFiles(), QStringList({ MemberGuid(2) + ".png" }));
        QCOMPARE(QImage(QXFile->GetPortraitFileName(mPicture.get())).size(), QSize(50, 50));
        // The walk must also have saved the member file, with the same three true and three false
        // flags as the records in memory.
        const QByteArray memberFile = FileTestSupport::ReadBytes(QXFile->GetMemberFileName());
        QCOMPARE(memberFile.count("memberportraitdownloaded,true"), 3);
        QCOMPARE(memberFile.count("memberportraitdownloaded,false"), 3);

        // Clearing the log leaves just the second walk's requests. Members already flagged are
        // skipped, and the member without an address is again not asked for.
        f.service.ClearReceived();
        QXWeb->StartPortraitThread();
        QVERIFY(WaitForWalk());
        QCOMPARE(Distinct(PortraitRequests(f.service)), QSet<QString>({ "missing", "dropped" }));
    }

    void unsafeAddressesAndNamesStayOutOfTheFiles()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        auto local = AddMember(f, 1, QString());
        const QString secret = f.Root() + QStringLiteral("/secret.png");
        QVERIFY(FileTestSupport::WriteBytes(secret, QByteArray(2000, 'x')));
        // A file address must not be followed even though the file exists: the flag stays false
        // and the service sees climber's request alone.
        local->memberportrait = QUrl::fromLocalFile(secret).toString();
        auto climber = AddMember(f, 2, QStringLiteral("climber"));
        // The guid supplies the file name, so this one would lead out of the portraits folder. The
        // picture is still expected in the record, but no file in the folder.
        climber->memberGuid = QStringLiteral("../x");

        QXWeb->StartPortraitThread();
        QVERIFY(WaitForWalk());

        QVERIFY(!local->memberportraitdownloaded);
        QCOMPARE(PortraitRequests(f.service), QStringList({ "climber" }));
        QVERIFY(climber->memberportraitdownloaded);
        QVERIFY(!climber->portrait.isNull());
        QCOMPARE(PortraitFiles(), QStringList());
        QVERIFY(!QFileInfo::exists(QXFile->GetPortraitsFolder() + "../x.png"));
    }

    void neverTwoRequestsAtOnceAndALaterStartWalksTheNewList()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        // The delay keeps each request open for a while, so the list can be replaced in the middle
        // of a walk and overlapping requests would have time to show.
        SampleFault slow = PortraitFault(QString());
        slow.delayMs = 150;
        f.service.Script(slow);
        const auto a = AddMember(f, 1, QStringLiteral("a"));
        const auto b = AddMember(f, 2, QStringLiteral("b"));
        QXWeb->StartPortraitThread();
        // Once a request has arrived the walk is surely under way with the old list, so clearing
        // the list now tests what it should.
        QVERIFY(QTest::qWaitFor([&] { return !f.service.ReceivedFor("portraits/").isEmpty(); }, 20000));
        // The member list is replaced while the walk runs; the walk keeps its own records.
        QXData->memberList.Clear();
        const auto c = AddMember(f, 3, QStringLiteral("c"));
        const auto d = AddMember(f, 4, QStringLiteral("d"));
        // Both calls come while the first walk may still be busy. The new members must follow the
        // old ones, with no picture asked for twice.
        QXWeb->StartPortraitThread();
        QXWeb->StartPortraitThread();

        const QList<std::shared_ptr<t_member_data>> all { a, b, c, d };
        bool overlapped = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                int done = 0;
                for (const auto& m : all)
                    done += m->memberportraitdownloaded ? 1 : 0;
                // With one request at a time, arrivals exceed finished pictures by one at most:
                // with a done and b open, 2 is not more than 1 + 1. The |= keeps a breach seen in
                // any poll.
                overlapped |= PortraitRequests(f.service).size() > done + 1;
                return !QXWeb->PortraitWalkRunning();
            },
            20000));
        QVERIFY(!overlapped);
        QCOMPARE(PortraitRequests(f.service), QStringList({ "a", "b", "c", "d" }));
        for (const auto& m : all)
            QVERIFY(m->memberportraitdownloaded && !m->portrait.isNull());
    }

    void cameraPicturesAreKeptSmallAndHugeOnesRefused()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        SampleFault camera = PortraitFault(QStringLiteral("camera"));
        camera.body = SampleFault::Body::Text;
        camera.text = GreyPng(QSize(4000, 3000));
        SampleFault huge = PortraitFault(QStringLiteral("huge"));
        huge.body = SampleFault::Body::Text;
        // This makes 24,006,000 pixels, about twice the 12,000,000 of the camera picture, which
        // must still be accepted.
        huge.text = GreyPng(QSize(6000, 4001));
        f.service.Script(camera);
        f.service.Script(huge);
        const auto mCamera = AddMember(f, 1, QStringLiteral("camera"));
        const auto mHuge = AddMember(f, 2, QStringLiteral("huge"));

        QXWeb->StartPortraitThread();
        QVERIFY(WaitForWalk());

        QVERIFY(mCamera->memberportraitdownloaded);
        // The longer side becomes 50 and the shape is kept: 3000 * 50 / 4000 is 37.5, which ends
        // up as 37.
        QCOMPARE(mCamera->portrait.size(), QSize(50, 37));
        // At full size even one byte per pixel would take 12,000,000 bytes, so staying within
        // 204,800 shows that the large image is not kept in the record.
        QVERIFY(mCamera->portrait.sizeInBytes() <= 200 * 1024);
        QCOMPARE(QImage(QXFile->GetPortraitFileName(mCamera.get())).size(), QSize(50, 37));
        // Tried, so not fetched again, but never decoded: no picture and no file.
        QVERIFY(mHuge->memberportraitdownloaded);
        QVERIFY(mHuge->portrait.isNull());
        QCOMPARE(PortraitFiles(), QStringList({ MemberGuid(1) + ".png" }));
    }

    // The walk writes the files on its own thread; the official still hears of a failure, once for a run.
    void portraitFilesThatCannotBeWrittenAreReportedOnce()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        // Has to exist before the walk starts, as it collects the messages that the walk's
        // failures bring up.
        ScriptedPrompts prompts;
        const auto first = AddMember(f, 1, QStringLiteral("a"));
        const auto second = AddMember(f, 2, QStringLiteral("b"));
        // A folder where each portrait's file would go.
        for (const auto& m : { first, second })
            QVERIFY(QDir().mkpath(QXFile->GetPortraitFileName(m.get())));
        QXWeb->StartPortraitThread();
        QVERIFY(WaitForWalk());
        // Both members' files fail to save, yet one message is expected for the whole run.
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY2(prompts.messages.first().startsWith("The member's picture could not be saved."),
            qPrintable(prompts.messages.first()));
        // The pictures are shown all the same.
        QCOMPARE(first->portrait.size(), QSize(50, 50));
        QCOMPARE(second->portrait.size(), QSize(50, 50));
    }

    void aLargePortraitFileLoadsAtTheShownSize()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        auto member = AddMember(f, 1, QString());
        // Flagged as downloaded and without an address, so the portrait can come from nowhere but
        // the file written below.
        member->memberportraitdownloaded = true;
        QVERIFY(QXFile->SaveMembers());
        // A portrait file saved full size by an earlier version.
        QVERIFY(FileTestSupport::WriteBytes(
            QXFile->GetPortraitFileName(member.get()), GreyPng(QSize(3000, 4000))));
        // Emptying the list makes sure that the records checked afterwards were read back from the
        // member file.
        QXData->memberList.Clear();
        QXFile->LoadMembers();
        QVERIFY(WaitForWalk());
        QCOMPARE(QXData->memberList.Count(), 1);
        QVERIFY(QXData->memberList.At(0)->memberportraitdownloaded);
        QCOMPARE(QXData->memberList.At(0)->portrait.size(), QSize(37, 50));
    }

    void memberFileLoadStartsAWalk()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        AddMember(f, 1, QStringLiteral("a"));
        QVERIFY(QXFile->SaveMembers());
        QXData->memberList.Clear();
        QXFile->LoadMembers();
        QVERIFY(WaitForWalk());
        // No start call is made in this test. As WaitForWalk also succeeds when nothing runs, it
        // is this request that proves the load began a walk.
        QCOMPARE(PortraitRequests(f.service), QStringList({ "a" }));
        QVERIFY(QXData->memberList.At(0)->memberportraitdownloaded);
    }

    // The load finds the saved portraits' files and the walk it starts reads them, fetching only the
    // portraits never saved. A walk that only read saved portraits leaves the member file as it was.
    void savedPortraitsAreReadByTheWalk()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        auto saved = AddMember(f, 1, QStringLiteral("a"));
        AddMember(f, 2, QStringLiteral("b"));
        auto broken = AddMember(f, 3, QStringLiteral("a"));
        for (const auto& member : { saved, broken })
            member->memberportraitdownloaded = true;
        // The size 40 x 50 differs from the 50 x 50 that the service's picture ends up with, so
        // the size checked later tells a file read from a fetch.
        QVERIFY(
            FileTestSupport::WriteBytes(QXFile->GetPortraitFileName(saved.get()), GreyPng(QSize(40, 50))));
        QVERIFY(FileTestSupport::WriteBytes(QXFile->GetPortraitFileName(broken.get()), "no picture"));
        QVERIFY(QXFile->SaveMembers());
        const auto reload = [] {
            QXData->memberList.Clear();
            QXFile->LoadMembers();
            return WaitForWalk();
        };
        QVERIFY(reload());
        QCOMPARE(PortraitRequests(f.service), QStringList({ "b" }));
        // Looks the member up anew on each call, because a reload fills the list with new records
        // and the earlier pointers no longer belong to it.
        const auto member = [](int n) { return QXData->memberList.Find(MemberGuid(n)); };
        QCOMPARE(member(1)->portrait.size(), QSize(40, 50));
        QCOMPARE(member(2)->portrait.size(), QSize(50, 50));
        // An unreadable file leaves the portrait null but the flag true, so the picture is not
        // fetched again.
        QVERIFY(member(3)->portrait.isNull());
        QVERIFY(member(3)->memberportraitdownloaded);

        // Every portrait is saved now: the next load's walk reads them all and fetches none.
        struct stat before { };
        QVERIFY(::stat(QFile::encodeName(QXFile->GetMemberFileName()).constData(), &before) == 0);
        QVERIFY(reload());
        // The log was not cleared, so the single "b" is still the one from the first reload.
        QCOMPARE(PortraitRequests(f.service), QStringList({ "b" }));
        QCOMPARE(member(2)->portrait.size(), QSize(50, 50));
        struct stat after { };
        QVERIFY(::stat(QFile::encodeName(QXFile->GetMemberFileName()).constData(), &after) == 0);
        // A save that puts a new file in place of the old one would change the inode number, so
        // equal numbers show that no such save happened.
        QCOMPARE(after.st_ino, before.st_ino);
    }
};

QTEST_MAIN(PortraitsTest)
#include "tst_portraits.moc"
