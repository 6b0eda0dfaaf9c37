#include "model/DataForm.h"
#include "platform/Clock.h"
#include "results/RaceForm.h"
#include "results/TieDialog.h"
#include "storage/AuditLog.h"
#include "tests/results/RaceScreenTestData.h"
#include "tests/support/FileTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace RaceScreenTestData;

namespace {
// While it lives, no file of this process grows past the given size: a write that would fails part-way with
// EFBIG (SIGXFSZ ignored), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
        : signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &before);
        const rlimit limit { rlim_t(bytes), before.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
    }

private:
    rlimit before {};
    void (*signal)(int);
};
} // namespace

// Placing on the results screen itself: keypad entries, the tie dialog and the saves that follow.
class RacePlacingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    static int PlaceOf(const QString& guid) { return Row(guid)->State().Place(); }

private Q_SLOTS:
    void init() { forms = SignedInScreen(); }
    void cleanup()
    {
        Race->close();
        forms.reset();
    }

    void keypadEntryPlacesEachGroupAndSavesItsFile()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F", "13M" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Enter("m-1", 0, "9.25");
        Enter("m-3", 0, "7");
        QCOMPARE(PlaceOf("m-1"), 1);
        QCOMPARE(PlaceOf("m-0"), 2);
        QCOMPARE(PlaceOf("m-2"), 0);
        QCOMPARE(PlaceOf("m-3"), 1);

        const auto girls = Stored("Shot Put", "12", "F");
        QCOMPARE(girls.size(), 3);
        QCOMPARE(girls.value("m-0")->fieldResult(0), QStringLiteral("08.50"));
        QCOMPARE(girls.value("m-0")->Place, 2);
        QCOMPARE(girls.value("m-1")->Place, 1);
        QCOMPARE(girls.value("m-2")->Place, 0);
        const auto boys = Stored("Shot Put", "13", "M");
        QCOMPARE(boys.size(), 1);
        QCOMPARE(boys.value("m-3")->Place, 1);
    }

    void simpleHighJumpTieAsksThenPlaces()
    {
        QXData->currentSettings.simpleHJ = true;
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "13M" }), QStringLiteral("High Jump")));
        Enter("m-0", 1, "1.2");
        Enter("m-2", 1, "1.2");
        QVERIFY(!Race->TieDialogWidget() || !Race->TieDialogWidget()->IsOpen());
        Enter("m-1", 1, "1.2");

        // Only the two girls tie; the boy of the same height has a group of his own.
        TieDialog* dialog = Race->TieDialogWidget();
        QVERIFY(dialog && dialog->IsOpen());
        QVERIFY(!Race->KeypadOpen());
        QCOMPARE(dialog->TieEdits().size(), size_t(2));
        QCOMPARE(PlaceOf("m-0"), 1);
        QCOMPARE(PlaceOf("m-1"), 1);
        QCOMPARE(Stored("High Jump", "12", "F").value("m-1")->fieldResult(1), QStringLiteral("01.20"));

        // Incomplete input keeps the dialog open.
        dialog->ConfirmButton()->click();
        QVERIFY(dialog->IsOpen());
        for (const auto& edit : dialog->TieEdits())
            (edit->resultRow->member->memberGuid == QLatin1String("m-1") ? edit->attempt1Radio
                                                                         : edit->attempt2Radio)
                ->click();
        dialog->ConfirmButton()->click();
        QVERIFY(!dialog->IsOpen());
        QCOMPARE(PlaceOf("m-1"), 1);
        QCOMPARE(PlaceOf("m-0"), 2);
        QCOMPARE(PlaceOf("m-2"), 1);
        const auto stored = Stored("High Jump", "12", "F");
        QCOMPARE(stored.value("m-1")->fieldResultFloat(0), 1.0f);
        QCOMPARE(stored.value("m-0")->fieldResultFloat(0), 2.0f);
        QCOMPARE(stored.value("m-0")->Place, 2);
    }

    // The build's placing may open the tie dialog: the upload image still shows what waits for upload.
    void tieAtTheBuildStillShowsTheUploadImage()
    {
        QXData->currentSettings.simpleHJ = true;
        const auto members = AddMembers({ "12F", "12F" });
        QVERIFY(OpenForMembers(members, QStringLiteral("High Jump")));
        Enter("m-0", 1, "1.2");
        Enter("m-1", 1, "1.2");
        QVERIFY(Race->TieDialogWidget() && Race->TieDialogWidget()->IsOpen());
        Race->close();
        QVERIFY(OpenForMembers(members, QStringLiteral("High Jump")));
        QVERIFY(Race->TieDialogWidget() && Race->TieDialogWidget()->IsOpen());
        QVERIFY(Race->UploadIconShown());
    }

    void equalAttemptsNeedOverallBeforeConfirm()
    {
        QXData->currentSettings.simpleHJ = true;
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("High Jump")));
        Enter("m-0", 1, "1.1");
        Enter("m-1", 1, "1.1");
        TieDialog* dialog = Race->TieDialogWidget();
        QVERIFY(dialog && dialog->IsOpen());
        for (const auto& edit : dialog->TieEdits())
            edit->attempt1Radio->click();
        dialog->ConfirmButton()->click();
        QVERIFY(dialog->IsOpen());
        for (const auto& edit : dialog->TieEdits())
            edit->overallCombo->setCurrentIndex(
                edit->resultRow->member->memberGuid == QLatin1String("m-0") ? 2 : 1);
        dialog->ConfirmButton()->click();
        QVERIFY(!dialog->IsOpen());
        QCOMPARE(PlaceOf("m-1"), 1);
        QCOMPARE(PlaceOf("m-0"), 2);
        QCOMPARE(Stored("High Jump", "12", "F").value("m-0")->fieldResultFloat(2), 2.0f);
    }

    void uploadedKeptUntilAPlaceReallyChanges()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Enter("m-1", 0, "9");
        for (const QString guid : { "m-0", "m-1" })
            Row(guid)->State().result->uploaded = true;
        Race->RecomputePlaces();
        Race->RecomputePlaces();
        QVERIFY(Row("m-0")->State().result->uploaded);
        QVERIFY(Row("m-1")->State().result->uploaded);
        QVERIFY(!Race->UploadIconShown());
        QVERIFY(Stored("Shot Put", "12", "F").value("m-1")->uploaded);

        // A new best above both moves them down a place.
        Enter("m-2", 0, "10");
        QVERIFY(!Row("m-0")->State().result->uploaded);
        QVERIFY(!Row("m-1")->State().result->uploaded);
        QCOMPARE(PlaceOf("m-1"), 2);
        QVERIFY(Race->UploadIconShown());
    }

    void failedSaveIsReportedOnceWithTheFile()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        QVERIFY(forms->prompts.messages.isEmpty());
        // A folder where the group file belongs makes every write of it fail.
        const QString path = QXFile->GetEventResultFileName(
            QStringLiteral("Shot Put"), QStringLiteral("Final"), QStringLiteral("12"), QStringLiteral("F"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        Enter("m-0", 0, "8.6");
        Enter("m-0", 0, "8.7");
        QCOMPARE(forms->prompts.messages.size(), 1);
        const QString message = forms->prompts.messages.first();
        QVERIFY2(message.startsWith(QStringLiteral("The results could not be saved")), qPrintable(message));
        // The folder stays in the way: the next change saves only once somebody moves it.
        QVERIFY2(
            message.contains(QStringLiteral("\nThe results stay on this screen and are saved at your next "
                                            "change once this is put right.\n")),
            qPrintable(message));
        // The file by its place in the data folder.
        QVERIFY2(message.contains(QDir::toNativeSeparators(path.mid(QXFile->GetDataFolder().size()))),
            qPrintable(message));
        QVERIFY2(!message.contains(forms->Root()), qPrintable(message));
    }

    // The disk fills during a keypad entry: one message, at once, naming the file by its place in the data
    // folder, in plain words, with the audit log's part of the same fault; the log's line waits and is
    // written in its order once there is room again.
    void fullDiskDuringAnEntryIsToldOnceAndLosesNoLogLine()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        QVERIFY(forms->prompts.messages.isEmpty());
        const QString log = AuditLog::FileName(Clock::Now());
        const QByteArray logBefore = FileTestSupport::ReadBytes(log);
        const QString path = QXFile->GetEventResultFileName(
            QStringLiteral("Shot Put"), QStringLiteral("Final"), QStringLiteral("12"), QStringLiteral("F"));
        QVERIFY(!logBefore.isEmpty());
        QVERIFY(QFileInfo(path).size() > logBefore.size());
        {
            const FileSizeLimit full(logBefore.size());
            Enter("m-1", 0, "9.25");
            QCOMPARE(forms->prompts.messages.size(), 1);
            QCoreApplication::processEvents();
            QCOMPARE(forms->prompts.messages.size(), 1);
            // Still full: the official knows already.
            Enter("m-1", 1, "9.61");
            QCoreApplication::processEvents();
            QCOMPARE(forms->prompts.messages.size(), 1);
        }
        QCOMPARE(FileTestSupport::ReadBytes(log), logBefore);
        const QString message = forms->prompts.messages.first();
        QVERIFY2(
            message.startsWith(QStringLiteral("The results could not be saved: the disk is full.\n"
                                              "The results stay on this screen and are saved at your next "
                                              "change.\n\n")),
            qPrintable(message));
        QVERIFY2(message.contains(path.mid(QXFile->GetDataFolder().size())), qPrintable(message));
        QVERIFY2(
            message.contains(QStringLiteral("The audit log could not be written either. Its lines are kept "
                                            "and written as soon as writing works again.")),
            qPrintable(message));
        QVERIFY2(message.contains(log.mid(QXFile->GetDataFolder().size())), qPrintable(message));
        QVERIFY2(!message.contains(forms->Root()), qPrintable(message));

        // Room again: the next change saves the results, and every line reaches the log in its order.
        Enter("m-1", 2, "9.72");
        QCoreApplication::processEvents();
        QCOMPARE(forms->prompts.messages.size(), 1);
        QCOMPARE(Stored("Shot Put", "12", "F").value("m-1")->BestResultFloat(), 9.72f);
        const QByteArray added = FileTestSupport::ReadBytes(log).mid(logBefore.size());
        const qsizetype first = added.indexOf(",09.25,");
        const qsizetype second = added.indexOf(",09.61,");
        const qsizetype third = added.indexOf(",09.72,");
        QVERIFY2(first >= 0 && first < second && second < third, added.constData());
        QCOMPARE(AuditLog::PendingLines(), 0);
    }

    // Enter saves once it has painted the next row, still inside the press: a full disk is told before the
    // press returns, in one message with the audit log's part of it, and the value typed next is saved with
    // the one the disk refused.
    void fullDiskAtEnterIsToldBeforeThePressReturns()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Race->OpenKeypad(Row(QStringLiteral("m-1")), 0);
        {
            const FileSizeLimit full(16);
            QTest::keyClicks(Race, QStringLiteral("9.25"));
            QTest::keyClick(Race, Qt::Key_Return);
            QCOMPARE(forms->prompts.messages.size(), 1);
        }
        QVERIFY2(forms->prompts.messages.first().startsWith(
                     QStringLiteral("The results could not be saved: the disk is full.\n")),
            qPrintable(forms->prompts.messages.first()));
        QVERIFY2(forms->prompts.messages.first().contains(
                     QStringLiteral("The audit log could not be written either.")),
            qPrintable(forms->prompts.messages.first()));
        QCoreApplication::processEvents();
        QCOMPARE(forms->prompts.messages.size(), 1);
        QCOMPARE(Race->EditRow(), Row(QStringLiteral("m-0")));
        QTest::keyClicks(Race, QStringLiteral("8.75"));
        QTest::keyClick(Race, Qt::Key_Return);
        QCOMPARE(forms->prompts.messages.size(), 1);
        const auto stored = Stored("Shot Put", "12", "F");
        QCOMPARE(stored.value("m-0")->BestResultFloat(), 8.75f);
        QCOMPARE(stored.value("m-1")->BestResultFloat(), 9.25f);
    }

    // Not a check: a picture to look at, written when ARDENTA_SCREENSHOT names a file.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("ARDENTA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("ARDENTA_SCREENSHOT not set");
        Race->LabelTitle->setText(QStringLiteral("Shot Put - Final"));
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F", "13M" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Enter("m-1", 0, "9.25");
        Enter("m-2", 0, "8.5");
        Enter("m-3", 0, "7");
        QVERIFY(Race->UploadIconShown());
        QVERIFY(Race->grab().save(path));
    }
};

QTEST_MAIN(RacePlacingTest)
#include "tst_raceplacing.moc"
