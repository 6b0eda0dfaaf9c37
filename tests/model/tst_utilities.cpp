/*
 * Checks the helper class behind the forms: progress display, date texts, drawn pictures and
 * portraits, and the naming and ordering of heats, divisions and age groups. Static helpers are
 * called on the class, while those that need its pictures or division ranks go through the one
 * member u, which all the tests share. Comparison results are pinned pair by pair first, then used
 * through the sorting and joining helpers. Expected pictures are taken from u itself, so those
 * tests check which picture is chosen and at what size, not how it looks.
 */
#include "model/UtilitiesForm.h"
#include "platform/ProgressTarget.h"

#include <QBuffer>
#include <QtTest>

namespace {
// Stands in for a real progress display and keeps just the last value of each setter, so a test
// reads the state after a call and not the sequence of calls.
class RecordedProgress : public ProgressTarget {
public:
    void SetText(const QString& value) override { text = value; }
    void SetMaximum(int value) override { maximum = value; }
    // The parameter cannot be called value here, as it would hide the member that has to be
    // assigned.
    void SetValue(int v) override { value = v; }
    QString text;
    // Starting at -1 tells a setter that was never called from one that was given 0.
    int maximum = -1;
    int value = -1;
};

// Encodes in memory, as portrait data is handed over as bytes. PNG is lossless, so a decoded
// picture can be compared with the source pixel by pixel.
QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class UtilitiesTest : public QObject {
    Q_OBJECT
    TUtilities u;

private Q_SLOTS:
    void showsProgressTextAndCount()
    {
        RecordedProgress progress;
        // The total comes before the position: 10, 3 reads as 3 of 10.
        TUtilities::ShowProgressCount(&progress, "Processing member list", 10, 3);
        QCOMPARE(progress.text, QString("Processing member list 3 of 10"));
        QCOMPARE(progress.maximum, 10);
        QCOMPARE(progress.value, 3);
        // Showing text alone must also reset the range to 100 and the position to 0, so nothing
        // remains of the count above.
        TUtilities::ShowProgressText(&progress, "Loading");
        QCOMPARE(progress.text, QString("Loading"));
        QCOMPARE(progress.maximum, 100);
        QCOMPARE(progress.value, 0);
        // A null target is allowed and ignored; getting past these two calls is the whole check.
        TUtilities::ShowProgressText(nullptr, "Loading");
        TUtilities::ShowProgressCount(nullptr, "Loading", 1, 1);
    }

    // The year has to be greater than 2000: 31 Dec 2000 still gives an empty text, and so does an
    // invalid date.
    void formatsDayMonthYearAfter2000_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 Jan 2000") << QDate(2000, 1, 1) << "";
        QTest::newRow("31 Dec 2000") << QDate(2000, 12, 31) << "";
        QTest::newRow("2 Jan 2001") << QDate(2001, 1, 2) << "02-01-2001";
        QTest::newRow("16 Dec 2026") << QDate(2026, 12, 16) << "16-12-2026";
        QTest::newRow("no date") << QDate() << "";
    }
    void formatsDayMonthYearAfter2000()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(TUtilities::FormatDateDMY(QDateTime(date, QTime(12, 0))), text);
    }

    // Month names must not come from the default locale, which is French during the calls. It is
    // restored before the comparison, because a failing QCOMPARE leaves the function and would
    // keep French for later tests.
    void formatsEventDatesWithEnglishMonthsInAnyLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QStringList texts;
        for (int month = 1; month <= 12; ++month)
            texts << TUtilities::FormatEventDate(QDateTime(QDate(2019, month, 5), QTime(9, 0)));
        texts << TUtilities::FormatEventDate(QDateTime(QDate(2003, 12, 31), QTime(9, 0)));
        // An invalid date adds an empty text, the last of the 14 expected entries.
        texts << TUtilities::FormatEventDate(QDateTime());
        QLocale::setDefault(previous);
        QCOMPARE(texts,
            QStringList(
                { "05-JAN-19", "05-FEB-19", "05-MAR-19", "05-APR-19", "05-MAY-19", "05-JUN-19", "05-JUL-19",
                    "05-AUG-19", "05-SEP-19", "05-OCT-19", "05-NOV-19", "05-DEC-19", "31-DEC-03", "" }));
    }

    void drawsThePicturesAtTheirSizes()
    {
        const QList<std::pair<QImage, QSize>> pictures
            = { { u.PB, { 40, 40 } }, { u.CR, { 40, 40 } }, { u.notCR, { 40, 40 } },
                  { u.ChevronUp, { 50, 25 } }, { u.ImageTick, { 30, 30 } }, { u.ImageCross, { 30, 30 } },
                  { u.ImageBlank, { 30, 30 } }, { u.ImagePass, { 30, 30 } }, { u.ImageAccess, { 30, 30 } },
                  { u.Trash, { 30, 30 } }, { u.ButtonFG, { 38, 38 } }, { u.ButtonBG, { 44, 44 } } };
        for (const auto& [image, size] : pictures)
            QCOMPARE(image.size(), size);
        // Both pictures are 40 by 40, so the size check above could not notice if they were
        // swapped for the same drawing.
        QVERIFY(u.CR != u.notCR);
        QCOMPARE(u.HJIcons.Count(), 4);
        QCOMPARE(u.GenderPortraits.Count(), 3);
        // The position in the list is the meaning of an icon: 0 blank, 1 tick, 2 cross, 3 pass.
        // Code that picks icons by number depends on this order.
        QCOMPARE(u.HJIcons.Image(0), u.ImageBlank);
        QCOMPARE(u.HJIcons.Image(1), u.ImageTick);
        QCOMPARE(u.HJIcons.Image(2), u.ImageCross);
        QCOMPARE(u.HJIcons.Image(3), u.ImagePass);
        QCOMPARE(u.GenderPortraits.Image(0).size(), QSize(200, 200));
        QVERIFY(u.GenderPortraits.Image(0) != u.GenderPortraits.Image(1));
        QVERIFY(u.GenderPortraits.Image(1) != u.GenderPortraits.Image(2));
    }

    void loadsImageListPicturesAtTheAskedSize()
    {
        QImage target(1, 1, QImage::Format_ARGB32);
        // QImage shares its pixels on copying, so this equals target although the pixels were
        // never filled, until something changes target.
        const QImage before = target;
        // The list holds four pictures, so 4 is the first index past its end. This call and the
        // next three must leave the target untouched or, with a null target, do nothing.
        TUtilities::LoadImageListBitmap(&target, 20, 16, &u.HJIcons, 4);
        TUtilities::LoadImageListBitmap(&target, 20, 16, &u.HJIcons, -1);
        TUtilities::LoadImageListBitmap(&target, 20, 16, nullptr, 1);
        TUtilities::LoadImageListBitmap(nullptr, 20, 16, &u.HJIcons, 1);
        QCOMPARE(target, before);
        // A valid index replaces the whole image: the target was 1 by 1 and becomes 20 by 16.
        TUtilities::LoadImageListBitmap(&target, 20, 16, &u.HJIcons, 2);
        QCOMPARE(target, u.HJIcons.Image(2, QSize(20, 16)));
    }

    // Only the first letter counts, in either case: M or B selects portrait 0, F or G portrait 1,
    // and everything else, including an empty text, portrait 2. Blanks are not trimmed, so a
    // leading one also leads to 2.
    void fallsBackToThePortraitOfTheGender_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<int>("portrait");
        QTest::newRow("M") << QByteArray() << "M" << 0;
        QTest::newRow("m") << QByteArray() << "male" << 0;
        QTest::newRow("B") << QByteArray() << "Boy" << 0;
        QTest::newRow("b") << QByteArray() << "boy" << 0;
        QTest::newRow("F") << QByteArray() << "Female" << 1;
        QTest::newRow("f") << QByteArray() << "f" << 1;
        QTest::newRow("G") << QByteArray() << "Girl" << 1;
        QTest::newRow("g") << QByteArray() << "g" << 1;
        QTest::newRow("X") << QByteArray() << "X" << 2;
        QTest::newRow("empty") << QByteArray() << "" << 2;
        QTest::newRow("leading blank") << QByteArray() << " M" << 2;
        // The bytes begin with the PNG signature but hold no image, so the format is recognised
        // and decoding still fails. The gender must then decide, as if there were no data.
        QTest::newRow("corrupt data") << QByteArray("\x89PNG\r\n\x1a\nrubbish") << "Girl" << 1;
    }
    void fallsBackToThePortraitOfTheGender()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, gender);
        QFETCH(int, portrait);
        QImage target;
        u.LoadPortrait(&target, data, gender);
        QCOMPARE(target, u.GenderPortraits.Image(portrait, QSize(200, 200)));
    }

    void usesPortraitDataThatReads()
    {
        QImage picture(12, 8, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        QImage target;
        // Readable data wins over the gender, and the picture keeps its own 12 by 8 size and is
        // not scaled to the 200 by 200 of the portraits.
        u.LoadPortrait(&target, PngOf(picture), "M");
        // The decoder may pick another pixel format than the source had, and images of different
        // formats do not compare as equal.
        QCOMPARE(target.convertToFormat(QImage::Format_ARGB32), picture);

        QImage fromBitmap;
        u.SetPortraitFromBitmap(&fromBitmap, &picture, "F");
        QCOMPARE(fromBitmap, picture);
        // A null image and a null pointer both count as no picture, and the portrait of the gender
        // replaces what the target held before.
        const QImage empty;
        u.SetPortraitFromBitmap(&fromBitmap, &empty, "F");
        QCOMPARE(fromBitmap, u.GenderPortraits.Image(1));
        u.SetPortraitFromBitmap(&fromBitmap, nullptr, "b");
        QCOMPARE(fromBitmap, u.GenderPortraits.Image(0));
        u.SetDefaultPortrait(&fromBitmap);
        QCOMPARE(fromBitmap, u.GenderPortraits.Image(2));
    }

    // Each accepted name yields three rows, because the match is exact: the same name in lower
    // case or with a trailing blank must be refused.
    void recognisesHighJumpEventsExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("highJump");
        for (const char* name : { "High Jump", "High Jump Fosbury", "High Jump Scissor", "AWDHJ" }) {
            QTest::addRow("%s", name) << name << true;
            QTest::addRow("%s lower case", name) << QString(name).toLower() << false;
            QTest::addRow("%s trailing blank", name) << QString(name) + " " << false;
        }
        QTest::newRow("Long Jump") << "Long Jump" << false;
    }
    void recognisesHighJumpEventsExactly()
    {
        QFETCH(QString, name);
        QFETCH(bool, highJump);
        QCOMPARE(TUtilities::IsHighJumpEvent(name), highJump);
    }

    void reportsTheBuildVersion()
    {
        QVERIFY(
            QRegularExpression("^V\\d+\\.\\d+\\.\\d+\\.\\d+$").match(TUtilities::GetAppVersion()).hasMatch());
    }

    // Empty pieces between or after underscores are dropped, so Semi__B_ gives Semi and B. A
    // leading underscore is different: _R keeps an empty heat and R stays the division. The shown
    // name puts a blank between the parts only if both have text.
    void splitsHeatNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("heat");
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Heat_A") << "Heat_A"
                                << "Heat"
                                << "A"
                                << "Heat A";
        QTest::newRow("Final") << "Final"
                               << "Final"
                               << ""
                               << "Final";
        QTest::newRow("Semi_") << "Semi_"
                               << "Semi"
                               << ""
                               << "Semi";
        QTest::newRow("Semi__B_") << "Semi__B_"
                                  << "Semi"
                                  << "B"
                                  << "Semi B";
        QTest::newRow("_R") << "_R"
                            << ""
                            << "R"
                            << "R";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void splitsHeatNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, heat);
        QFETCH(QString, division);
        QFETCH(QString, shown);
        // Both outputs start with text so that a part left unwritten is noticed; an empty result
        // has to overwrite it.
        QString heatPart = "x", divisionPart = "y";
        TUtilities::SplitHeatName(name, heatPart, divisionPart);
        QCOMPARE(heatPart, heat);
        QCOMPARE(divisionPart, division);
        // The single-part helpers must agree with the split, whichever of them a caller uses.
        QCOMPARE(TUtilities::HeatTypeOf(name), heat);
        QCOMPARE(TUtilities::DivisionOf(name), division);
        QCOMPARE(TUtilities::ShownHeatName(name), shown);
    }

    // An unknown or empty heat becomes Heat, and an unknown or empty division is left out together
    // with its separator: Round with Z gives just Heat. Known names are recognised in any case but
    // keep their spelling, so final and n give final_n.
    void makesHeatNames_data()
    {
        QTest::addColumn<QString>("heat");
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("name");
        QTest::newRow("Semi B") << "Semi"
                                << "B"
                                << "_"
                                << "Semi_B";
        QTest::newRow("unknown heat, unknown division") << "Round"
                                                        << "Z"
                                                        << "_"
                                                        << "Heat";
        QTest::newRow("Final --") << "Final"
                                  << "--"
                                  << "_"
                                  << "Final";
        QTest::newRow("empty heat") << ""
                                    << "A"
                                    << "_"
                                    << "Heat_A";
        QTest::newRow("no division") << "Final"
                                     << ""
                                     << "_"
                                     << "Final";
        QTest::newRow("other case") << "final"
                                    << "n"
                                    << "_"
                                    << "final_n";
        QTest::newRow("separator") << "Heat"
                                   << "R"
                                   << " "
                                   << "Heat R";
    }
    void makesHeatNames()
    {
        QFETCH(QString, heat);
        QFETCH(QString, division);
        QFETCH(QString, separator);
        QFETCH(QString, name);
        QCOMPARE(u.MakeHeatNameWith(heat, division, separator), name);
        // MakeHeatName takes no separator and always uses the underscore, so only those rows apply
        // to it.
        if (separator == "_")
            QCOMPARE(u.MakeHeatName(heat, division), name);
    }

    // The order is Heat, Semi, Final. Case matters here, unlike when names are made: heat in lower
    // case is an unknown type and comes after Heat.
    void comparesHeatTypes_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("Heat Semi") << "Heat"
                                   << "Semi" << -1;
        QTest::newRow("Final Semi") << "Final"
                                    << "Semi" << 1;
        QTest::newRow("Semi Final") << "Semi"
                                    << "Final" << -1;
        QTest::newRow("Semi Heat") << "Semi"
                                   << "Heat" << 1;
        QTest::newRow("Heat Final") << "Heat"
                                    << "Final" << -1;
        QTest::newRow("Final Heat") << "Final"
                                    << "Heat" << 1;
        QTest::newRow("Final Final") << "Final"
                                     << "Final" << 0;
        QTest::newRow("unknown Heat") << "Round"
                                      << "Heat" << 1;
        QTest::newRow("Heat unknown") << "Heat"
                                      << "Round" << -1;
        QTest::newRow("other case") << "heat"
                                    << "Heat" << 1;
    }
    void comparesHeatTypes()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(TUtilities::CompareHeatTypes(a, b), order);
    }

    // The rank runs A, J, R, N and not by the alphabet. Unknown and empty divisions come before A
    // and are equal among themselves, and case is ignored.
    void comparesDivisionsByTheirRank_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("A J") << "A"
                             << "J" << -1;
        QTest::newRow("J R") << "J"
                             << "R" << -1;
        QTest::newRow("R N") << "R"
                             << "N" << -1;
        QTest::newRow("N A") << "N"
                             << "A" << 1;
        QTest::newRow("unknown first") << "Z"
                                       << "A" << -1;
        QTest::newRow("empty first") << ""
                                     << "N" << -1;
        QTest::newRow("a as A") << "a"
                                << "A" << 0;
        QTest::newRow("two unknown") << "X"
                                     << "Y" << 0;
    }
    void comparesDivisionsByTheirRank()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(u.CompareDivisions(a, b), order);
    }

    // The number is compared first and as a number, so 9F comes before 10M, although as text 1
    // sorts before 9. With the same number, F comes first. A group without a number goes before
    // numbered ones.
    void comparesAgeGroups_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("9F 10M") << "9F"
                                << "10M" << -1;
        QTest::newRow("10M 9F") << "10M"
                                << "9F" << 1;
        QTest::newRow("10F 10M") << "10F"
                                 << "10M" << -1;
        QTest::newRow("10M 10F") << "10M"
                                 << "10F" << 1;
        QTest::newRow("equal") << "12M"
                               << "12M" << 0;
        QTest::newRow("10M 10X") << "10M"
                                 << "10X" << 1;
        // Equal numbers written differently compare as equal even though the letters differ, so
        // the letter does not decide in this case.
        QTest::newRow("number texts differ") << "010F"
                                             << "10M" << 0;
        QTest::newRow("no number") << "OpenF"
                                   << "9M" << -1;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("empty and one letter") << ""
                                              << "F" << 1;
        QTest::newRow("one letter and empty") << "F"
                                              << "" << -1;
    }
    void comparesAgeGroups()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(TUtilities::CompareAgeGroups(a, b), order);
    }

    // The list is put in rank order, and the text starts with a blank. An empty division shows as
    // a dash beside others, but a list holding just an empty one gives an empty text, the same as
    // no divisions.
    void joinsDivisionsInRankOrder_data()
    {
        QTest::addColumn<QStringList>("divisions");
        QTest::addColumn<QString>("text");
        QTest::newRow("B A") << QStringList { "B", "A" } << " A, B";
        QTest::newRow("empty and C") << QStringList { "C", "" } << " -, C";
        QTest::newRow("one empty") << QStringList { "" } << "";
        QTest::newRow("none") << QStringList {} << "";
        QTest::newRow("one") << QStringList { "R" } << " R";
        QTest::newRow("N R J A") << QStringList { "N", "R", "J", "A" } << " A, J, R, N";
    }
    void joinsDivisionsInRankOrder()
    {
        QFETCH(QStringList, divisions);
        QFETCH(QString, text);
        QCOMPARE(u.JoinDivisions(divisions), text);
    }

    void sortsDivisionsInPlace()
    {
        QStringList divisions { "N", "b", "Z", "A", "R" };
        u.SortDivisions(divisions);
        // Z is unknown and moves to the front. The b is ranked as B, between A and R, but stays in
        // lower case in the list.
        QCOMPARE(divisions, QStringList({ "Z", "A", "b", "R", "N" }));
    }

    void exchangeSortsEndTheSameWayWithUnknownItems()
    {
        // These comparisons are not orders (an unknown heat type is greater than every other); the sort
        // still ends and always gives the same list from the same input.
        const QStringList heats { "Final", "Round", "Semi", "Heat", "Qualifier", "Semi", "Heat" };
        // ExchangeSort works in place, so each run needs its own copy of the input for the two
        // results to be compared.
        QStringList once = heats, twice = heats;
        ExchangeSort(once, TUtilities::CompareHeatTypes);
        ExchangeSort(twice, TUtilities::CompareHeatTypes);
        QCOMPARE(once, twice);
        QCOMPARE(once.front(), QString("Heat"));
        QCOMPARE(once.size(), heats.size());

        const QStringList ages { "12M", "", "OpenF", "9F", "10M", "10F", "U", "9M", "x12" };
        QStringList sorted = ages;
        ExchangeSort(sorted, TUtilities::CompareAgeGroups);
        QStringList again = ages;
        ExchangeSort(again, TUtilities::CompareAgeGroups);
        QCOMPARE(sorted, again);
        // Only pairs with a clear order are checked, since the odd items make a full expected list
        // depend on how the sort proceeds.
        QVERIFY(sorted.indexOf("9F") < sorted.indexOf("10M"));
        QVERIFY(sorted.indexOf("10F") < sorted.indexOf("10M"));
        QCOMPARE(sorted.last(), QString("12M"));
    }

    // The last digit picks the suffix, except that endings 11, 12 and 13 take th: 21 gives st, but
    // 111 gives th. 101 ends in 01 and takes st again.
    void givesOrdinalSuffixes_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("suffix");
        const QList<std::pair<int, const char*>> cases = { { 0, "th" }, { 1, "st" }, { 2, "nd" }, { 3, "rd" },
            { 4, "th" }, { 11, "th" }, { 12, "th" }, { 13, "th" }, { 21, "st" }, { 22, "nd" }, { 23, "rd" },
            { 101, "st" }, { 111, "th" }, { 112, "th" } };
        for (const auto& [n, suffix] : cases)
            QTest::addRow("%d", n) << n << suffix;
    }
    void givesOrdinalSuffixes()
    {
        QFETCH(int, n);
        QFETCH(QString, suffix);
        QCOMPARE(TUtilities::OrdinalSuffix(n), suffix);
    }

    // Compares by number, so 2 comes before 10, which a text comparison would reverse. Text that
    // is no number counts as -1, hence x is below 0 and equal to -1.
    void comparesIntegerTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("2 10") << "2"
                              << "10" << -1;
        QTest::newRow("10 2") << "10"
                              << "2" << 1;
        QTest::newRow("equal") << "7"
                               << "7" << 0;
        QTest::newRow("not a number as -1") << "x"
                                            << "0" << -1;
        QTest::newRow("two not numbers") << "x"
                                         << "-1" << 0;
    }
    void comparesIntegerTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The function takes a list and two positions in it, so the pair is wrapped in a list and
        // compared as items 0 and 1.
        QCOMPARE(CompareIntegerStrings({ a, b }, 0, 1), order);
    }

    // One call for each forwarding member is enough to show that it passes its arguments on; the
    // detailed cases belong to the tests of the free functions.
    void forwardsTheResultValueFunctions()
    {
        QVERIFY(TUtilities::IsImprovementUp("up"));
        QVERIFY(TUtilities::IsMinutesSeconds("M.S"));
        QCOMPARE(TUtilities::FormatResultValue("m.s", 83.45f), QString("01:23.45"));
        QCOMPARE(TUtilities::ParseResultValue("01:23.45", "m.s"), 83.45f);
    }
};

// Creates the application object before the test object, so the pictures in u are built with it in
// place.
QTEST_MAIN(UtilitiesTest)
#include "tst_utilities.moc"
