/*
 * Checks t_result, which holds a member's field results and high jump heights, picks the best
 * result and reports changes through the audit hook. Tables of rows feed texts into the setters
 * and compare what the getters, BestResult and the hook give back. init installs a hook that
 * collects changes in logged, and cleanup removes it, so the tests share that one vector. Heights
 * pass through the helpers as short texts, which AddHeights writes and HeightTexts reads back, so
 * that whole lists of heights can be compared at once.
 */
#include "model/AuditHook.h"
#include "model/Result.h"

#include <QtTest>
#include <stdexcept>

Q_DECLARE_METATYPE(AuditAction)

namespace {
// Heights as "text code code code", e.g. "1.50 2 1 -1".
void AddHeights(t_result& r, const QStringList& heights)
{
    // Heights go in by rising index and before their codes. SetHjHeight creates the height,
    // SetHjResult leaves missing heights alone, and on a fresh result a first code of 0 finds no
    // later heights to trim.
    for (int h = 0; h < heights.size(); ++h) {
        const QStringList parts = heights[h].split(QLatin1Char(' '));
        r.SetHjHeight(h, parts[0]);
        // Codes start at the second part, so part a belongs to attempt a - 1. A text with fewer
        // codes leaves the later attempts as they were.
        for (int a = 1; a < parts.size(); ++a)
            r.SetHjResult(h, a - 1, parts[a]);
    }
}

void SetFields(t_result& r, const QStringList& fields)
{
    for (int i = 0; i < fields.size(); ++i)
        r.SetFieldResult(i, fields[i]);
}

// Gives the heights in the form AddHeights takes, with three codes. A height that was created but
// not named has an empty text, so it reads as " 0 -1 -1" with a leading space.
QStringList HeightTexts(const t_result& r)
{
    QStringList texts;
    for (int h = 0; h < r.hjCount(); ++h) {
        QString text = r.hjHeight(h);
        for (int a = 0; a < t_hj_result::AttemptCount; ++a)
            text += QLatin1Char(' ') + r.hjResult(h, a);
        texts << text;
    }
    return texts;
}
} // namespace

class ResultTest : public QObject {
    Q_OBJECT

    std::vector<AuditChange> logged;

    // A result as a results screen holds it once filled: loading is over, so only later changes log.
    std::unique_ptr<t_result> Filled(const QStringList& fields = {}, const QString& improvement = {})
    {
        auto r = std::make_unique<t_result>();
        // While loading is true the setters store without logging, so the caller starts with a
        // filled result and an empty log.
        r->loading = true;
        r->eventType = QStringLiteral("Long Jump");
        r->membershipNumber = QStringLiteral("M-17");
        r->improvement = improvement;
        SetFields(*r, fields);
        r->loading = false;
        return r;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees the changes
    // another one logged.
    void init()
    {
        logged.clear();
        SetAuditHook([this](const AuditChange& c) { logged.push_back(c); });
    }
    // Runs after a failed test too, so a hook that throws or points at this object does not stay
    // behind.
    void cleanup() { SetAuditHook({}); }

    void newResultStartsEmptyAndLogsNothing()
    {
        t_result r;
        QCOMPARE(r.Status(), QStringLiteral("DNS"));
        QCOMPARE(r.BestResult(), QString());
        QCOMPARE(r.BestResultFloat(), 0.0f);
        for (int i = 0; i < t_result::FieldResultCount; ++i)
            QCOMPARE(r.fieldResult(i), QStringLiteral("00.00"));
        QCOMPARE(r.hjCount(), 1);
        QCOMPARE(r.hjHeight(0), QString());
        // Code 0 in the first attempt marks a height not yet jumped, and -1 an attempt with no
        // code; the one height of a new result has no text yet.
        QCOMPARE(r.hjResultInt(0, 0), 0);
        QCOMPARE(r.hjResultInt(0, 1), -1);
        QCOMPARE(r.hjResultInt(0, 2), -1);
        QVERIFY(!r.loading);
        QVERIFY(r.nominated);
        QVERIFY(!r.uploaded && !r.alreadyUploaded && !r.isSimpleHJ);
        QCOMPARE(r.Place, 0);
        QCOMPARE(r.isPB, QString());
        QCOMPARE(r.uom(), QString());
        QVERIFY(logged.empty());
    }

    void bestResultFollowsTheImprovementDirection_data()
    {
        QTest::addColumn<QString>("improvement");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("simpleHJ");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("heights");
        QTest::addColumn<float>("best");
        QTest::addColumn<QString>("bestText");

        const QStringList none;
        // Fouls are texts that do not read as a number; they count as no result, so the larger of
        // 05.10 and 05.30 is taken.
        QTest::newRow("up takes the largest past a foul")
            << "Up"
            << "m" << false << QStringList { "05.10", "No Throw", "05.30" } << none << 5.3f << "05.30";
        QTest::newRow("up in any letter case")
            << "uP"
            << "m" << false << QStringList { "07.00", "06.00", "00.00" } << none << 7.0f << "07.00";
        QTest::newRow("down takes the smallest positive")
            << "Down"
            << "s" << false << QStringList { "12.50", "0.00", "12.30" } << none << 12.3f << "12.30";
        // An empty direction behaves like Down. The foul in field 0 has to give way to 11.90, and
        // the 00.00 in field 2 must not win as the smallest number.
        QTest::newRow("down replaces a leading foul")
            << ""
            << "s" << false << QStringList { "No Throw", "11.90", "00.00" } << none << 11.9f << "11.90";
        QTest::newRow("down replaces a leading zero")
            << ""
            << "s" << false << QStringList { "00.00", "12.40", "12.60" } << none << 12.4f << "12.40";
        // With fouls alone the number depends on the direction, 0 for Up and -1 for Down, while
        // the text is empty in both cases.
        QTest::newRow("up with only fouls")
            << "Up"
            << "m" << false << QStringList { "No Throw", "No Jump", "No Throw" } << none << 0.0f << "";
        QTest::newRow("down with only fouls")
            << "Down"
            << "m" << false << QStringList { "No Throw", "No Throw", "No Throw" } << none << -1.0f << "";
        QTest::newRow("empty texts are fouls")
            << "Down"
            << "m" << false << QStringList { "", "", "" } << none << -1.0f << "";
        // The number still carries the tiny value while the text is empty, so the two getters
        // differ on whether there is a result.
        QTest::newRow("below the threshold is no result")
            << "Up"
            << "m" << false << QStringList { "0.0005", "00.00", "00.00" } << none << 0.0005f << "";
        QTest::newRow("cleared height replaces a value below the threshold")
            << "Up"
            << "m" << false << QStringList { "0.0005", "00.00", "00.00" } << QStringList { "1.30 1 -1 -1" }
            << 1.3f << "01.30";
        // Minutes count as 60 seconds: 01:22.00 is 82.0 and beats 01:23.45, which is 83.45. The
        // best text comes back in minutes and seconds as well.
        QTest::newRow("times in minutes and seconds")
            << "Down"
            << "m.s" << false << QStringList { "01:23.45", "01:22.00", "No Throw" } << none << 82.0f
            << "01:22.00";
        // Of the fields, only field 1 counts for a simple high jump, so the larger 09.00 on both
        // sides is ignored.
        QTest::newRow("simple high jump takes result 1")
            << "Up"
            << "m" << true << QStringList { "09.00", "01.45", "09.00" } << none << 1.45f << "01.45";
        QTest::newRow("simple high jump ignores the direction")
            << "Down"
            << "m" << true << QStringList { "00.90", "01.45", "00.80" } << none << 1.45f << "01.45";
        // Field 1 holds no result, so the heights decide: 1.40 was cleared at the second attempt
        // and 1.50 failed three times, which gives 1.40 and not the 09.00 in the other fields.
        QTest::newRow("simple high jump falls back to the cleared height")
            << "Up"
            << "m" << true << QStringList { "09.00", "00.00", "09.00" }
            << QStringList { "1.30 1 -1 -1", "1.40 2 1 -1", "1.50 2 2 2" } << 1.4f << "01.40";
        QTest::newRow("cleared height stands in for no field result")
            << "Up"
            << "m" << false << none << QStringList { "1.30 1 -1 -1", "1.40 2 2 2" } << 1.3f << "01.30";
        QTest::newRow("cleared height stands in after fouls")
            << "Down"
            << "m" << false << QStringList { "No Jump", "No Jump", "No Jump" }
            << QStringList { "1.30 2 1 -1" } << 1.3f << "01.30";
        QTest::newRow("field result wins over a cleared height")
            << "Up"
            << "m" << false << QStringList { "05.00" } << QStringList { "1.30 1 -1 -1" } << 5.0f << "05.00";
        QTest::newRow("a passed height does not stand in")
            << "Up"
            << "m" << false << none << QStringList { "1.30 3 -1 -1" } << 0.0f << "";
    }
    void bestResultFollowsTheImprovementDirection()
    {
        QFETCH(QString, improvement);
        QFETCH(QString, unit);
        QFETCH(bool, simpleHJ);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, heights);
        QFETCH(float, best);
        QFETCH(QString, bestText);

        t_result r;
        r.improvement = improvement;
        // The unit goes in before the fields, because SetUom rewrites bare placeholders already
        // stored and could otherwise change the row's texts.
        r.SetUom(unit);
        r.isSimpleHJ = simpleHJ;
        SetFields(r, fields);
        AddHeights(r, heights);
        QCOMPARE(r.BestResultFloat(), best);
        QCOMPARE(r.BestResult(), bestText);
    }

    void fieldResultChangeIsLogged_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<AuditAction>("action");

        // The action follows from the old text: if it holds no result, be it a placeholder, empty,
        // a foul or unreadable, the change is a new result. Otherwise it is an edit, even when the
        // new text is a foul.
        QTest::newRow("placeholder to a value") << "00.00"
                                                << "05.10" << AuditAction::NewResult;
        QTest::newRow("time placeholder to a time") << "0:00.00"
                                                    << "01:10.00" << AuditAction::NewResult;
        QTest::newRow("empty to a value") << ""
                                          << "05.10" << AuditAction::NewResult;
        QTest::newRow("foul to a value") << "No Throw"
                                         << "05.10" << AuditAction::NewResult;
        QTest::newRow("unreadable to a value") << "abc"
                                               << "05.10" << AuditAction::NewResult;
        QTest::newRow("value to a value") << "05.10"
                                          << "05.20" << AuditAction::EditResult;
        QTest::newRow("value to a foul") << "05.10"
                                         << "No Throw" << AuditAction::EditResult;
        QTest::newRow("time to a time") << "01:23.45"
                                        << "01:22.00" << AuditAction::EditResult;
    }
    void fieldResultChangeIsLogged()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(AuditAction, action);

        auto r = Filled({ "06.00", oldText, "00.00" }, QStringLiteral("Up"));
        r->SetStatus(QStringLiteral("OK"));
        // Setting the status logged a change of its own, which would spoil the count below.
        logged.clear();
        r->SetFieldResult(1, newText);

        QCOMPARE(r->fieldResult(1), newText);
        QCOMPARE(logged.size(), std::size_t(1));
        const AuditChange& c = logged[0];
        QCOMPARE(c.action, action);
        QCOMPARE(c.eventType, QStringLiteral("Long Jump"));
        QCOMPARE(c.membershipNumber, QStringLiteral("M-17"));
        QCOMPARE(c.resultIndex, 1);
        QCOMPARE(c.status, QStringLiteral("OK"));
        QCOMPARE(c.oldText, oldText);
        QCOMPARE(c.newText, newText);
        QCOMPARE(c.bestResult, r->BestResult());
    }

    void sameTextAgainLogsNothing()
    {
        auto r = Filled({ "05.10" });
        r->SetFieldResult(0, QStringLiteral("05.10"));
        r->SetFieldResult(1, QStringLiteral("00.00"));
        QVERIFY(logged.empty());
    }

    void loggedBestIsTheValueAfterTheStore()
    {
        auto r = Filled({ "05.00", "00.00", "00.00" }, QStringLiteral("Up"));
        r->SetFieldResult(2, QStringLiteral("06.25"));
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].bestResult, QStringLiteral("06.25"));
        // The foul removes 06.25, and the logged best falls back to the 05.00 still in field 0.
        // The hook therefore has to be called after the new text is stored.
        r->SetFieldResult(2, QStringLiteral("No Throw"));
        QCOMPARE(logged.size(), std::size_t(2));
        QCOMPARE(logged[1].bestResult, QStringLiteral("05.00"));
    }

    void floatWriteFormatsAndLogsThroughTheText()
    {
        auto r = Filled({}, QStringLiteral("Up"));
        r->SetFieldResultFloat(0, 5.5f);
        QCOMPARE(r->fieldResult(0), QStringLiteral("05.50"));
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].action, AuditAction::NewResult);
        QCOMPARE(logged[0].newText, QStringLiteral("05.50"));
    }

    void nothingIsLoggedWhileLoading()
    {
        auto source = Filled({ "04.00", "05.00", "No Throw" });
        t_result r;
        r.loading = true;
        r.SetStatus(QStringLiteral("OK"));
        r.SetFieldResult(0, QStringLiteral("05.10"));
        r.SetFieldResultFloat(1, 6.0f);
        // The flag of the receiving result decides: source has finished loading but r has not, so
        // the copy stays out of the log.
        r.CopyFieldResults(source.get());
        QVERIFY(logged.empty());
        QCOMPARE(r.Status(), QStringLiteral("OK"));
        QCOMPARE(r.fieldResult(2), QStringLiteral("No Throw"));
    }

    void statusChangeLogsOldAndNewOnce()
    {
        auto r = Filled();
        r->SetStatus(QStringLiteral("OK"));
        r->SetStatus(QStringLiteral("OK"));
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].action, AuditAction::EditStatus);
        QCOMPARE(logged[0].eventType, QStringLiteral("Long Jump"));
        QCOMPARE(logged[0].membershipNumber, QStringLiteral("M-17"));
        QCOMPARE(logged[0].oldText, QStringLiteral("DNS"));
        QCOMPARE(logged[0].newText, QStringLiteral("OK"));
        // The comparison is exact: a change of letter case is a change.
        r->SetStatus(QStringLiteral("ok"));
        QCOMPARE(logged.size(), std::size_t(2));
        QCOMPARE(logged[1].oldText, QStringLiteral("OK"));
    }

    void failingLogDoesNotAbortTheEntry()
    {
        // The setters have to catch what the hook throws, since an exception leaving them would
        // end this test. The second write shows that one failure does not stop later changes
        // either.
        SetAuditHook([](const AuditChange&) { throw std::runtime_error("disk full"); });
        auto r = Filled();
        r->SetStatus(QStringLiteral("OK"));
        r->SetFieldResult(0, QStringLiteral("05.10"));
        QCOMPARE(r->Status(), QStringLiteral("OK"));
        QCOMPARE(r->fieldResult(0), QStringLiteral("05.10"));
    }

    void copyFieldResultsWritesThroughTheLoggingSetter()
    {
        auto source = Filled({ "05.00", "00.00", "No Throw" });
        auto r = Filled({ "04.00", "00.00", "00.00" });
        r->CopyFieldResults(source.get());
        QCOMPARE(r->fieldResult(0), QStringLiteral("05.00"));
        QCOMPARE(r->fieldResult(2), QStringLiteral("No Throw"));
        // Field 0 goes from 04.00 to 05.00, field 1 keeps 00.00 and is not logged, and field 2
        // goes from 00.00 to No Throw. The last counts as a new result because the old text held
        // none.
        QCOMPARE(logged.size(), std::size_t(2));
        QCOMPARE(logged[0].action, AuditAction::EditResult);
        QCOMPARE(logged[1].action, AuditAction::NewResult);
        QCOMPARE(logged[1].resultIndex, 2);
        r->CopyFieldResults(nullptr);
        QCOMPARE(r->fieldResult(0), QStringLiteral("05.00"));
    }

    void unitRewritesOnlyTheBarePlaceholder_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        // Only the exact text 0.00 turns into 0:00.00, or back again for m; the padded 00.00 and
        // 00:00.00 stay as they are.
        QTest::newRow("to minutes and seconds")
            << "m.s" << QStringList { "0.00", "00.00", "5.00" } << QStringList { "0:00.00", "00.00", "5.00" };
        QTest::newRow("letter case ignored")
            << "M.S" << QStringList { "0.00", "0:00.00", "" } << QStringList { "0:00.00", "0:00.00", "" };
        QTest::newRow("to metres") << "m" << QStringList { "0:00.00", "00:00.00", "0.00" }
                                   << QStringList { "0.00", "00:00.00", "0.00" };
    }
    void unitRewritesOnlyTheBarePlaceholder()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);

        auto r = Filled(before);
        r->SetUom(unit);
        QCOMPARE(r->uom(), unit);
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(r->fieldResult(i), after[i]);
        // Loading is over here, so the empty log shows that SetUom changes placeholders without
        // reporting them as changed results.
        QVERIFY(logged.empty());
    }

    void writingAHeightAddsTheMissingHeights()
    {
        t_result r;
        r.SetHjHeight(2, QStringLiteral("1.50"));
        // Writing height 2 on a result with one height creates indices 1 and 2. Heights 0 and 1
        // have no text and a 0 in the first attempt.
        QCOMPARE(HeightTexts(r), (QStringList { " 0 -1 -1", " 0 -1 -1", "1.50 0 -1 -1" }));
        r.SetHjHeightFloat(3, 1.456f);
        QCOMPARE(r.hjCount(), 4);
        QCOMPARE(r.hjHeight(3), QStringLiteral("1.46"));
        // The float agrees with the stored text, which has two decimals: 1.456 becomes "1.46" and
        // reads as 1.46.
        QCOMPARE(r.hjHeightFloat(3), 1.46f);
        r.SetHjHeight(1, QStringLiteral("1.40"));
        QCOMPARE(r.hjCount(), 4);
        QCOMPARE(r.hjHeight(1), QStringLiteral("1.40"));
    }

    void resettingAFirstAttemptTrimsLaterEmptyHeights_data()
    {
        QTest::addColumn<QStringList>("heights");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");

        // A 0 in the first attempt removes the empty heights at the end of the list, but not the
        // height written to. Removal works back from the end and stops at a height with a mark, so
        // in gap 1.50 goes, 1.40 stays with its pass, and 1.30 stays though it is empty.
        const QStringList empty { "1.20 1 -1 -1", "1.30 0 -1 -1", "1.40 0 -1 -1" };
        const QStringList marked { "1.20 1 -1 -1", "1.30 2 1 -1", "1.40 2 -1 -1" };
        const QStringList gap { "1.20 1 -1 -1", "1.30 0 -1 -1", "1.40 3 -1 -1", "1.50 0 -1 -1" };
        QTest::newRow("first height reset, later empty") << empty << 0 << 0 << 0 << 1;
        QTest::newRow("middle height reset, later empty") << empty << 1 << 0 << 0 << 2;
        QTest::newRow("last height reset") << empty << 2 << 0 << 0 << 3;
        QTest::newRow("first attempt cleared") << empty << 0 << 0 << 1 << 3;
        QTest::newRow("second attempt reset") << empty << 0 << 1 << 0 << 3;
        QTest::newRow("later heights marked") << marked << 0 << 0 << 0 << 3;
        QTest::newRow("middle height reset, last marked") << marked << 1 << 0 << 0 << 3;
        QTest::newRow("trim stops at the last mark") << gap << 0 << 0 << 0 << 3;
    }
    void resettingAFirstAttemptTrimsLaterEmptyHeights()
    {
        QFETCH(QStringList, heights);
        QFETCH(int, height);
        QFETCH(int, attempt);
        QFETCH(int, code);
        QFETCH(int, count);

        t_result byText;
        AddHeights(byText, heights);
        byText.SetHjResult(height, attempt, QString::number(code));
        QCOMPARE(byText.hjCount(), count);
        QCOMPARE(byText.hjResultInt(height, attempt), code);

        t_result byCode;
        AddHeights(byCode, heights);
        byCode.SetHjResultInt(height, attempt, code);
        QCOMPARE(HeightTexts(byCode), HeightTexts(byText));
    }

    void onlyTheExactTextZeroTrims()
    {
        t_result r;
        AddHeights(r, { "1.20 1", "1.30 1", "1.40 1" });
        r.SetHjResult(0, 0, QStringLiteral("00"));
        QCOMPARE(r.hjCount(), 3);
    }

    void indicesOutOfRangeAreSafe()
    {
        auto r = Filled({ "05.00", "06.00", "07.00" });
        AddHeights(*r, { "1.20 1 -1 -1" });
        const QStringList heightsBefore = HeightTexts(*r);

        // Valid field indices are 0 to 2. Outside them reads give an empty text or -1 and writes
        // do nothing, in the log as well.
        for (int i : { -1, 3, 1000 }) {
            QCOMPARE(r->fieldResult(i), QString());
            QCOMPARE(r->fieldResultFloat(i), -1.0f);
            r->SetFieldResult(i, QStringLiteral("09.00"));
            r->SetFieldResultFloat(i, 9.0f);
        }
        // The result has one height, so index 1 is already outside. SetHjResult does not create
        // it, unlike SetHjHeight, which extends the list.
        for (int h : { -1, 1, 50 }) {
            QCOMPARE(r->hjHeight(h), QString());
            QCOMPARE(r->hjHeightFloat(h), 0.0f);
            QCOMPARE(r->hjResult(h, 0), QString());
            QCOMPARE(r->hjResultInt(h, 0), -1);
            QCOMPARE(r->hjBestResult(h), -1);
            QCOMPARE(r->hjBestActualResult(h), -1);
            r->SetHjResult(h, 0, QStringLiteral("1"));
            r->SetHjResultInt(h, 0, 1);
        }
        for (int a : { -1, 3 }) {
            QCOMPARE(r->hjResult(0, a), QString());
            QCOMPARE(r->hjResultInt(0, a), -1);
            // The code 0 goes to an attempt that does not exist, so it must not be taken for a
            // reset of the first one.
            r->SetHjResult(0, a, QStringLiteral("0"));
            r->SetHjResultInt(0, a, 0);
        }
        r->SetHjHeight(-1, QStringLiteral("2.00"));
        r->SetHjHeightFloat(-5, 2.0f);

        QCOMPARE(HeightTexts(*r), heightsBefore);
        QCOMPARE(r->fieldResult(0), QStringLiteral("05.00"));
        QCOMPARE(r->fieldResult(2), QStringLiteral("07.00"));
        QVERIFY(logged.empty());

        t_hj_result attempts;
        attempts.SetAttempt(-1, QStringLiteral("1"));
        attempts.SetAttemptInt(3, 1);
        QCOMPARE(attempts.attempt(-1), QString());
        QCOMPARE(attempts.attemptInt(3), -1);
        QCOMPARE(attempts.best(), -1);
    }

    void attemptCodesReadOnlyWholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");

        QTest::newRow("cleared") << "1" << 1;
        QTest::newRow("passed") << "3" << 3;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("letters") << "x" << -1;
    }
    void attemptCodesReadOnlyWholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        t_result r;
        r.SetHjResult(0, 1, text);
        QCOMPARE(r.hjResult(0, 1), text);
        QCOMPARE(r.hjResultInt(0, 1), code);
    }

    void bestAttemptsAtOneHeight_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("bestActual");

        QTest::newRow("not jumped") << "1.20 0 -1 -1" << -1 << -1;
        QTest::newRow("failed three times") << "1.20 2 2 2" << -1 << -1;
        QTest::newRow("cleared at the second") << "1.20 2 1 -1" << 1 << 1;
        // Both getters return the index of an attempt. hjBestResult takes the last one that was
        // cleared or passed, here 1, while hjBestActualResult looks for a clearance and gives 0.
        QTest::newRow("passed after clearing") << "1.20 1 3 -1" << 1 << 0;
        QTest::newRow("passed only") << "1.20 3 -1 -1" << 0 << -1;
    }
    void bestAttemptsAtOneHeight()
    {
        QFETCH(QString, height);
        QFETCH(int, best);
        QFETCH(int, bestActual);
        t_result r;
        AddHeights(r, { height });
        QCOMPARE(r.hjBestResult(0), best);
        QCOMPARE(r.hjBestActualResult(0), bestActual);
    }

    void participationNeedsTheHeightBeforeClearedOrPassed_data()
    {
        QTest::addColumn<QString>("firstHeight");
        QTest::addColumn<bool>("second");

        QTest::newRow("not jumped") << "1.20 0 -1 -1" << false;
        QTest::newRow("failed") << "1.20 2 2 2" << false;
        QTest::newRow("cleared") << "1.20 2 1 -1" << true;
        QTest::newRow("passed") << "1.20 3 -1 -1" << true;
    }
    void participationNeedsTheHeightBeforeClearedOrPassed()
    {
        QFETCH(QString, firstHeight);
        QFETCH(bool, second);
        t_result r;
        AddHeights(r, { firstHeight, "1.30 0 -1 -1" });
        // The first height has none before it, so it is open whatever its codes are. A negative
        // index answers the same way, and one past the list gives false.
        QVERIFY(r.hjParticipating(0));
        QVERIFY(r.hjParticipating(-2));
        QCOMPARE(r.hjParticipating(1), second);
        QVERIFY(!r.hjParticipating(5));
    }

    void lastClearedHeight_data()
    {
        QTest::addColumn<QStringList>("heights");
        QTest::addColumn<int>("index");

        QTest::newRow("new result") << QStringList {} << -1;
        QTest::newRow("passes only") << QStringList { "1.20 3 -1 -1", "1.30 3 -1 -1" } << -1;
        QTest::newRow("cleared then failed") << QStringList { "1.20 1 -1 -1", "1.30 2 2 2" } << 0;
        // The passed 1.30 in between does not end the search: 1.40 is cleared at its third
        // attempt, so index 2 is the answer.
        QTest::newRow("cleared at the last attempt")
            << QStringList { "1.20 1 -1 -1", "1.30 3 -1 -1", "1.40 2 2 1" } << 2;
    }
    void lastClearedHeight()
    {
        QFETCH(QStringList, heights);
        QFETCH(int, index);
        t_result r;
        AddHeights(r, heights);
        QCOMPARE(r.hjBestActualOverallResult(), index);
    }

    void copyHeightsReplacesEveryHeight_data()
    {
        QTest::addColumn<QStringList>("source");

        QTest::newRow("first height cleared") << QStringList { "1.20 1 -1 -1", "1.30 2 1 -1" };
        // The 0 in the first attempt has to be copied as it is, and 1.30 must still arrive behind
        // it with its codes.
        QTest::newRow("first height not jumped") << QStringList { "1.20 0 -1 -1", "1.30 2 1 -1" };
        QTest::newRow("one fresh height") << QStringList {};
    }
    void copyHeightsReplacesEveryHeight()
    {
        QFETCH(QStringList, source);
        t_result from;
        AddHeights(from, source);
        t_result r;
        // These are more heights than a source has, so a copy that overwrites without shortening
        // the list would leave 1.15 and 1.20 behind.
        AddHeights(r, { "1.00 1 -1 -1", "1.10 1 -1 -1", "1.15 1 -1 -1", "1.20 2 2 2" });
        r.CopyHJResults(&from);
        QCOMPARE(HeightTexts(r), HeightTexts(from));

        r.CopyHJResults(nullptr);
        // Copying a result onto itself must not empty the list before reading from it.
        r.CopyHJResults(&r);
        QCOMPARE(HeightTexts(r), HeightTexts(from));
        QVERIFY(logged.empty());
    }
};

QTEST_MAIN(ResultTest)
#include "tst_result.moc"
