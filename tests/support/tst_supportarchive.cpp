/*
 * Tests SupportArchive by packing small folders and reading the zips back with libzip. Most cases
 * build a FormsFixture, call SignIn, write their files and then call Pack; the signed-in centre,
 * user and level decide which folder is packed and how the archive is named. Pack waits for the
 * asynchronous run to end, whatever its result, so the cases go on to look at zipError, zipPath or
 * the archive itself. Failures come from a replaced packer, or from calling PackFolder directly on
 * a file that cannot be read.
 */
#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "support/SupportArchive.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

using FileTestSupport::ReadBytes;
using FileTestSupport::WriteBytes;

namespace {
// The archive's entries, name to bytes, read back with libzip; nullopt when it does not open.
std::optional<QMap<QString, QByteArray>> ReadArchive(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with contradicting
    // headers counts as one that does not open.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return std::nullopt;
    QMap<QString, QByteArray> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // The buffer has the uncompressed size from the directory, and zip_fread delivers unpacked
        // bytes; a shorter read means the entry does not hold what the directory promises.
        if (!file || zip_fread(file, bytes.data(), st.size) != zip_int64_t(st.size)) {
            zip_close(archive);
            return std::nullopt;
        }
        zip_fclose(file);
        // QMap keeps its keys sorted, so callers can compare keys() with a sorted list whatever
        // order the files were packed in.
        entries.insert(QString::fromUtf8(st.name), bytes);
    }
    zip_close(archive);
    return entries;
}

// Gives the method number of one entry, to compare with ZIP_CM_STORE or ZIP_CM_DEFLATE. The
// archive must open and contain the name.
int CompressionOf(const QString& path, const char* name)
{
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    zip_stat_t st;
    zip_stat(archive, name, 0, &st);
    zip_close(archive);
    return st.comp_method;
}

// Writes to the global settings, so the callers make their FormsFixture first. An empty access
// level stands for an ordinary official.
void SignIn(const QString& centre, const QString& user, bool superUser)
{
    QXData->currentSettings.current_centre = centre;
    QXData->currentSettings.current_user = user;
    QXData->currentSettings.current_access_level = superUser ? QStringLiteral("SuperUser") : QString();
}

// True means that the run ended within 20 seconds, not that it succeeded: with a packer that
// always fails it still returns true, and zipError tells the difference.
bool Pack(SupportArchive& archive)
{
    if (!archive.StartZip())
        return false;
    bool ended = false;
    QObject::connect(&archive, &SupportArchive::ZipFinished, [&] { ended = true; });
    // qWaitFor keeps the event loop running, which lets signals from the run arrive while the test
    // waits.
    return QTest::qWaitFor([&] { return ended; }, 20000);
}

// The 40 seconds do not show up in the expected names, which stop at the minute: "2019-01-22
// 09-05".
const QDateTime packedAt(QDate(2019, 1, 22), QTime(9, 5, 40));
} // namespace

// Drops, for its lifetime, the capabilities that let root open any file; a process without them is unchanged.
class WithoutFileRights {
public:
    WithoutFileRights()
    {
        // If the rights cannot be read, dropped stays false and the destructor has nothing to
        // restore.
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        // Both capability numbers are below 32, so they sit in the first of the two words. Only
        // the effective set is reduced; the permitted set stays, and that is what allows the
        // destructor to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutFileRights()
    {
        if (dropped)
            syscall(SYS_capset, &header, saved);
    }
    // A copy would restore the rights when it is destroyed, while the first object is still meant
    // to hold them back.
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

private:
    // Pid 0 means the calling thread. The object must therefore be destroyed on the thread that
    // made it, and the code under test has to run there too.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
};

// Qt Test runs each slot as a case; a slot ending in _data supplies the rows for the slot of the
// same name, and QFETCH reads its columns by name and type.
class SupportArchiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesTheArchive_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("user") << "C"
                              << "U"
                              << "Ardenta Linux - C [U] - 2019-01-22 09-05.zip";
        QTest::newRow("no user") << "C"
                                 << ""
                                 << "Ardenta Linux - C - 2019-01-22 09-05.zip";
        // Each slash or backslash becomes one underscore and the dots stay: "A/B" gives "A_B" and
        // "..\x" gives ".._x".
        QTest::newRow("separators stay in one name") << "A/B"
                                                     << "..\\x"
                                                     << "Ardenta Linux - A_B [.._x] - 2019-01-22 09-05.zip";
    }
    void namesTheArchive()
    {
        QFETCH(QString, centre);
        QFETCH(QString, user);
        QFETCH(QString, name);
        QCOMPARE(SupportArchive::ArchiveName(centre, user, packedAt), name);
    }

    void packsTheFolderOfTheUsersRights_data()
    {
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<QStringList>("entries");
        // Entry names are relative to the packed folder. A super user's start at the centre, so
        // they carry "U/" and include the other folder; an official's start inside U and leave
        // "other/log.dat" out.
        QTest::newRow("super user: centre folder")
            << true << QStringList { "U/member_data.dat", "U/sub/deep.dat", "other/log.dat" };
        QTest::newRow("official: user folder") << false << QStringList { "member_data.dat", "sub/deep.dat" };
    }
    void packsTheFolderOfTheUsersRights()
    {
        QFETCH(bool, superUser);
        QFETCH(QStringList, entries);
        FormsFixture forms(packedAt);
        SignIn("C", "U", superUser);
        const QString centre = QXFile->GetCentreFolder();
        QVERIFY(WriteBytes(centre + "U/member_data.dat", "m1,Ann\r\n"));
        // A long run of one letter shrinks well, which makes this entry a fair one for the DEFLATE
        // check below.
        QVERIFY(WriteBytes(centre + "U/sub/deep.dat", QByteArray(70000, 'x')));
        QVERIFY(WriteBytes(centre + "other/log.dat", "entry\r\n"));

        SupportArchive archive;
        QVERIFY(Pack(archive));
        QCOMPARE(archive.zipError, QString());
        QCOMPARE(archive.zipDisplayName, QString("Ardenta Linux - C [U] - 2019-01-22 09-05.zip"));
        QCOMPARE(archive.zipPath, forms.Root() + "/" + archive.zipDisplayName);
        const auto read = ReadArchive(archive.zipPath);
        QVERIFY(read);
        QCOMPARE(read->keys(), entries);
        const QString folder = superUser ? centre : centre + "U/";
        for (const QString& name : entries)
            QCOMPARE(read->value(name), ReadBytes(folder + name));
        QCOMPARE(
            CompressionOf(archive.zipPath, superUser ? "U/sub/deep.dat" : "sub/deep.dat"), ZIP_CM_DEFLATE);
        QVERIFY(forms.prompts.messages.isEmpty());
    }

    void nameWithSeparatorStaysInTheDocumentsFolder()
    {
        FormsFixture forms(packedAt);
        SignIn("A/B", "", false);
        SupportArchive archive;
        QVERIFY(Pack(archive));
        // A slash left in the name would be taken as a folder, and the archive's parent would no
        // longer be the root.
        QCOMPARE(QFileInfo(archive.zipPath).absolutePath(), QFileInfo(forms.Root()).absoluteFilePath());
        QVERIFY(QFile::exists(archive.zipPath));
    }

    // The fixture's time stands still and names go down to the minute, so both runs arrive at the
    // same path.
    void sameMinuteTwiceReplacesTheArchive()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        QVERIFY(WriteBytes(QXFile->GetUserFolder() + "a.dat", "first"));
        SupportArchive archive;
        QVERIFY(Pack(archive));
        const QString first = archive.zipPath;
        QVERIFY(WriteBytes(QXFile->GetUserFolder() + "a.dat", "second"));
        QVERIFY(Pack(archive));
        QCOMPARE(archive.zipPath, first);
        QCOMPARE(ReadArchive(first)->value("a.dat"), QByteArray("second"));
        // One zip in the folder shows that the second run neither numbered its archive nor left an
        // extra one behind.
        QCOMPARE(QDir(forms.Root()).entryList({ "*.zip" }).size(), 1);
    }

    void failedDeflateFallsBackToStored()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        QVERIFY(WriteBytes(QXFile->GetUserFolder() + "a.dat", QByteArray(5000, 'a')));
        SupportArchive archive;
        QList<bool> tries;
        archive.packer = [&](const QString& folder, const QString& path, bool compress) {
            tries.append(compress);
            // With compress true this returns false before PackFolder is called, so nothing is
            // written; the second try, with false, does the real packing.
            return !compress && SupportArchive::PackFolder(folder, path, compress);
        };
        QVERIFY(Pack(archive));
        QCOMPARE(tries, QList<bool>({ true, false }));
        QCOMPARE(archive.zipError, QString());
        QCOMPARE(CompressionOf(archive.zipPath, "a.dat"), ZIP_CM_STORE);
        QCOMPARE(ReadArchive(archive.zipPath)->value("a.dat"), QByteArray(5000, 'a'));
    }

    // Even the stored attempt fails here, so the error must reach both zipError and the user, and
    // no path to an archive may remain.
    void bothFailingReportsAndLeavesNoArchive()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        SupportArchive archive;
        archive.packer = [](const QString&, const QString&, bool) { return false; };
        QVERIFY(Pack(archive));
        QCOMPARE(archive.zipError, QString("Could not compress files"));
        QCOMPARE(forms.prompts.messages, QStringList { "Could not compress files" });
        QVERIFY(archive.zipPath.isEmpty());
        QVERIFY(archive.closeRequested);
        QVERIFY(QDir(forms.Root()).entryList({ "*.zip" }).isEmpty());
    }

    void unreadableFileFailsThePackingWithoutLeavingAFile()
    {
        // Declared before the object that drops the rights, so it is destroyed after it and the
        // folder is cleaned up with the rights restored.
        QTemporaryDir dir;
        QVERIFY(WriteBytes(dir.filePath("in/secret.dat"), "x"));
        QFile::setPermissions(dir.filePath("in/secret.dat"), QFileDevice::Permissions());
        // Root (as in CI) would read the file anyway: give up the rights that pass over file permissions.
        const WithoutFileRights asAnOfficial;
        // Proves the setup: if the file could still be opened, a failure of PackFolder would say
        // nothing about permissions.
        QVERIFY(!QFile(dir.filePath("in/secret.dat")).open(QIODevice::ReadOnly));
        QString error;
        QVERIFY(!SupportArchive::PackFolder(dir.filePath("in"), dir.filePath("out.zip"), true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("out.zip")));
    }

    // By default libzip writes no file for an archive without entries, so a valid empty zip cannot
    // be taken for granted. ReadArchive tells an empty map from nullopt, which would mean no
    // readable archive.
    void emptyFolderGivesAValidEmptyArchive()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        SupportArchive archive;
        QVERIFY(Pack(archive));
        const auto read = ReadArchive(archive.zipPath);
        QVERIFY(read);
        QVERIFY(read->isEmpty());
    }

    void logAppendedWhilePackingDoesNotFailIt()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        const QString log = QXFile->GetUserFolder() + "log.dat";
        QVERIFY(WriteBytes(log, "start\r\n"));
        // Forty files of 200000 bytes, 8 MB in all, keep the packing busy long enough for the log
        // to grow meanwhile.
        for (int i = 0; i < 40; ++i)
            QVERIFY(WriteBytes(
                QXFile->GetUserFolder() + QString("f%1.dat").arg(i), QByteArray(200000, char('a' + i % 26))));
        std::atomic_bool stop { false };
        QThread* writer = QThread::create([&] {
            QFile out(log);
            out.open(QIODevice::Append);
            while (!stop) {
                out.write("more\r\n");
                out.flush();
            }
        });
        writer->start();
        SupportArchive archive;
        // Kept in a variable because a failing QVERIFY returns at once, which would leave the
        // writer running on locals that are gone.
        const bool packed = Pack(archive);
        stop = true;
        // The thread must have ended before it is deleted; destroying a running QThread aborts the
        // program.
        writer->wait();
        delete writer;
        QVERIFY(packed);
        QCOMPARE(archive.zipError, QString());
        const auto read = ReadArchive(archive.zipPath);
        QVERIFY(read);
        QVERIFY(read->value("log.dat").startsWith("start\r\n"));
        // The forty numbered files and the log. How much of the log got in depends on timing, so
        // only its beginning is compared.
        QCOMPARE(read->size(), 41);
    }

    void shutdownDeletesTheArchive()
    {
        FormsFixture forms(packedAt);
        SignIn("C", "U", false);
        SupportArchive archive;
        QVERIFY(Pack(archive));
        // Copied so that the last check does not depend on what Shutdown does to zipPath.
        const QString path = archive.zipPath;
        QVERIFY(QFile::exists(path));
        archive.Shutdown();
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(SupportArchiveTest)
#include "tst_supportarchive.moc"
