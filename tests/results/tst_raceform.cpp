#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/SaveData.h"
#include "storage/FileForm.h"
#include "tests/support/FormsFixture.h"

#include <QListWidget>
#include <QtTest>

namespace {
const QString EventGuid = QStringLiteral("e-12f");

void AddEventType(const char* name, const char* uom, const char* category, const char* improvement)
{
    auto event = std::make_shared<t_event_data>();
    event->shortName = QLatin1String(name);
    event->unitOfMeasure = QLatin1String(uom);
    event->eventTypeCategory = QLatin1String(category);
    event->improvement = QLatin1String(improvement);
    QXData->eventList.Add(event);
}
} // namespace

class RaceFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    QStringList asked;

    std::shared_ptr<t_event_guids> AddScheduled(const QString& eventType, const QString& guid)
    {
        auto event = std::make_shared<t_event_guids>();
        event->eventGuid = guid;
        event->eventType = eventType;
        event->heatType = QStringLiteral("Final");
        event->age = QStringLiteral("12");
        event->gender = QStringLiteral("F");
        QXData->eventGuidList.Add(event);
        return event;
    }

    void Open(const QString& eventType, bool nominated, const QString& heat = QStringLiteral("Final"))
    {
        QXData->currentSettings.startNominated = nominated;
        const auto event = AddScheduled(eventType, EventGuid + eventType);
        Race->OpenForEvents({ event }, eventType, heat, event->eventGuid, QXData->GetEvent(eventType), true);
        QVERIFY(QTest::qWaitFor([] { return !Race->Building(); }));
    }

    TListBoxResults* Row(int i) const { return Race->NominatedList()->At(i); }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Race, key, modifiers);
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        QXData->currentSettings.current_user = QStringLiteral("official");
        QXData->currentSettings.current_date = FormsFixture::DefaultNow();
        AddEventType("Shot Put", "m", "throwing", "Up");
        AddEventType("100m", "s", "running", "Down");
        for (int i = 0; i < 12; ++i) {
            auto member = std::make_shared<t_member_data>();
            member->memberGuid = QStringLiteral("m-%1").arg(i, 2, 10, QLatin1Char('0'));
            member->memberID = QString::number(1000 + i);
            member->firstname = QStringLiteral("Runner%1").arg(i);
            member->surname = QStringLiteral("Surname");
            member->ageGroup = QStringLiteral("12");
            member->gender = QStringLiteral("F");
            QXData->memberList.Add(member);
        }
        asked.clear();
        Race->sources.downloadEventResults = [this](const QString& guid) {
            asked << guid;
            return false;
        };
        Race->resize(420, 800);
    }
    void cleanup()
    {
        Race->close();
        forms.reset();
    }

    void buildsOneCardPerEntrantIntoTheTabs_data()
    {
        QTest::addColumn<bool>("nominated");
        QTest::addColumn<QString>("nominatedTab");
        QTest::addColumn<QString>("denominatedTab");
        QTest::addColumn<int>("listItems");
        QTest::newRow("nominated") << true << "Nominated (12)"
                                   << "Denominated (0)" << 0;
        QTest::newRow("denominated") << false << "Nominated (0)"
                                     << "Denominated (12)" << 12;
    }
    void buildsOneCardPerEntrantIntoTheTabs()
    {
        QFETCH(bool, nominated);
        QFETCH(QString, nominatedTab);
        QFETCH(QString, denominatedTab);
        QFETCH(int, listItems);
        Open(QStringLiteral("Shot Put"), nominated);
        QCOMPARE(asked, QStringList { EventGuid + "Shot Put" });
        QCOMPARE(Race->TabText(0), nominatedTab);
        QCOMPARE(Race->TabText(1), denominatedTab);
        QCOMPARE(Race->DenominatedView()->count(), listItems);
        QCOMPARE(Race->Entrants().size(), size_t(12));
    }

    void skipsEntrantWithoutMember()
    {
        auto stray = std::make_shared<t_member_data>();
        stray->memberGuid = QStringLiteral("gone");
        stray->ageGroup = QStringLiteral("12");
        stray->gender = QStringLiteral("F");
        Race->OpenForMembers({ QXData->GetMember(QStringLiteral("m-00")), stray }, QStringLiteral("Shot Put"),
            QStringLiteral("Final"));
        QVERIFY(QTest::qWaitFor([] { return !Race->Building(); }));
        QCOMPARE(Race->Entrants().size(), size_t(2));
        QCOMPARE(Race->NominatedRows().size() + Race->DenominatedRows().size(), 1);
    }

    void openingWithoutEntrantsShowsEmptyList()
    {
        Race->OpenForMembers({}, QStringLiteral("Shot Put"), QStringLiteral("Final"));
        QVERIFY(QTest::qWaitFor([] { return !Race->Building(); }));
        QCOMPARE(Race->TabText(0), QStringLiteral("Nominated (0)"));
        QCOMPARE(Race->NominatedList()->Count(), 0);
    }

    void currentCRLabel()
    {
        auto cr = std::make_shared<t_cr_data>();
        cr->recordStr = QStringLiteral("9.80m");
        Race->currentCRs = { cr };
        Open(QStringLiteral("Shot Put"), true);
        QCOMPARE(Race->CRLabelText(), QStringLiteral("Current CR: 9.80m"));
    }

    void enterIsNextShiftTabIsPrevEscapeCancels()
    {
        Open(QStringLiteral("Shot Put"), true);
        Race->OpenKeypad(Row(0), 0);
        QVERIFY(Race->KeypadOpen());
        QTest::keyClicks(Race, QStringLiteral("8.5"));
        QCOMPARE(Race->EditText(), QStringLiteral("8.5"));
        Key(Qt::Key_Return);
        QCOMPARE(Row(0)->State().result->fieldResult(0), QStringLiteral("08.50"));
        QCOMPARE(Race->EditRow(), Row(1));
        QCOMPARE(Race->EditColumn(), 0);
        Key(Qt::Key_Tab);
        QCOMPARE(Race->EditRow(), Row(2));
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Race->EditRow(), Row(1));
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);
        QCOMPARE(Race->EditRow(), Row(11));
        QTest::keyClicks(Race, QStringLiteral("7"));
        Key(Qt::Key_Escape);
        QVERIFY(!Race->KeypadOpen());
        QCOMPARE(Row(11)->State().result->fieldResult(0), Row(10)->State().result->fieldResult(0));
    }

    void leftRightStepOnlyThroughShownColumns()
    {
        Open(QStringLiteral("100m"), true);
        Race->OpenKeypad(Row(0), 1);
        Key(Qt::Key_Left);
        QCOMPARE(Race->EditColumn(), 1);
        Key(Qt::Key_Right);
        QCOMPARE(Race->EditColumn(), 3);
        Key(Qt::Key_Right);
        QCOMPARE(Race->EditColumn(), 3);
        QTest::keyClicks(Race, QStringLiteral("12345"));
        QCOMPARE(Row(0)->State().Comment(), QStringLiteral("1234"));
        Key(Qt::Key_Left);
        QCOMPARE(Race->EditColumn(), 1);
    }

    void runningFoulKeyTogglesStatus()
    {
        Open(QStringLiteral("100m"), true);
        Race->OpenKeypad(Row(0), 1);
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DNF"));
        Race->ButtonNoClick();
        QCOMPARE(Row(0)->State().Status(), QStringLiteral("DNF"));
        QCOMPARE(Race->StatusText(), QStringLiteral("Did Not Finish"));
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DSQ"));
        Race->ButtonNoClick();
        QCOMPARE(Row(0)->State().Status(), QStringLiteral("DSQ"));
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DNF"));
    }

    void confirmationOverlayAnswersThroughCallback_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("enter confirms") << int(Qt::Key_Return) << true;
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << false;
    }
    void confirmationOverlayAnswersThroughCallback()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        Race->show();
        std::vector<bool> answers;
        Race->ConfirmUnexpectedResult(
            true, QStringLiteral("Ava"), QStringLiteral("12.00"), [&](bool yes) { answers.push_back(yes); });
        QVERIFY(Race->ConfirmShown());
        Key(Qt::Key(key));
        QCOMPARE(answers, std::vector<bool> { answer });
        QVERIFY(!Race->ConfirmShown());
        Key(Qt::Key(key));
        QCOMPARE(answers.size(), size_t(1));
    }

    void groupedNewEntrantSurvivesSaveAndReload()
    {
        Open(QStringLiteral("Shot Put"), true, QStringLiteral("Final, Heat B"));
        TListBoxResults* row = Row(3);
        QCOMPARE(row->State().result->heattype, QStringLiteral("Final"));
        Race->OpenKeypad(row, 0);
        QTest::keyClicks(Race, QStringLiteral("6.25"));
        Race->ButtonFinishEditClick();

        std::vector<CardState*> nominated;
        for (TListBoxResults* card : Race->NominatedRows())
            nominated.push_back(&card->State());
        for (const SaveGroup& group : SaveData::BuildSaveGroups(nominated, {})) {
            TQXFile::ResultList list;
            for (const t_result* r : group.results)
                list.Add(std::make_shared<t_result>(*r));
            QVERIFY(QXFile->SaveEventResults(
                group.eventType, group.heattype, group.ageGroup, group.gender, &list));
        }

        // The file of the scheduled event's own heat holds it, so the service upload can match it.
        QVERIFY(QXFile->HasEventResultsFor(EventGuid + "Shot Put"));
        Open(QStringLiteral("Shot Put"), true, QStringLiteral("Final, Heat B"));
        QCOMPARE(Row(3)->State().result->fieldResult(0), QStringLiteral("06.25"));
    }

    // Not a check: a picture to look at, written when ARDENTA_SCREENSHOT names a file.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("ARDENTA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("ARDENTA_SCREENSHOT not set");
        Race->LabelTitle->setText(QStringLiteral("Shot Put - Final"));
        Open(QStringLiteral("Shot Put"), true);
        Race->OpenKeypad(Row(1), 1);
        QTest::keyClicks(Race, QStringLiteral("12.3"));
        QVERIFY(Race->grab().save(path));
    }
};

QTEST_MAIN(RaceFormTest)
#include "tst_raceform.moc"
