/*
 * Supplies shared pictures and small text rules: progress captions, dates, heat names, sort orders
 * and result formatting. The constructor draws the single pictures and fills two image lists,
 * whose order the lookups by index rely on. Heat names are taken apart by SplitHeatName, on which
 * the methods that read a name build, and put together by MakeHeatNameWith, which checks both
 * parts against the lists. The comparisons answer -1, 0 or 1, and the result conversions are
 * passed on to free functions.
 */
#include "model/UtilitiesForm.h"

#include "model/ResultValue.h"
#include "platform/ProgressTarget.h"

TUtilities* Utilities = nullptr;

namespace {
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

int IndexIgnoringCase(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QImage Drawn(void (*painter)(QPainter&, const QRectF&), int width, int height)
{
    return Pictures::Draw(painter, QSize(width, height));
}
} // namespace

TUtilities::TUtilities(QObject* parent)
    : QObject(parent)
    , divisionLetters({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "R", "N" })
    , heatTypes({ "Heat", "Semi", "Final" })
    , PB(Drawn(Pictures::Star, 40, 40))
    , CR(Drawn(Pictures::Trophy, 40, 40))
    , notCR(Drawn(Pictures::TrophyUnconfirmed, 40, 40))
    , ChevronUp(Drawn(Pictures::ChevronUp, 50, 25))
    , ImageTick(Drawn(Pictures::Tick, 30, 30))
    , ImageCross(Drawn(Pictures::Cross, 30, 30))
    , ImageBlank(Drawn(Pictures::Blank, 30, 30))
    , ImageUploadedBefore(Drawn(Pictures::UploadedBefore, 30, 30))
    , ImagePass(Drawn(Pictures::Pass, 30, 30))
    , ImageAccess(Drawn(Pictures::Access, 30, 30))
    , Trash(Drawn(Pictures::Bin, 30, 30))
    , ButtonFG(Drawn(Pictures::ButtonFace, 38, 38))
    , ButtonBG(Drawn(Pictures::ButtonBack, 44, 44))
    , HJIcons(QSize(30, 30))
    , GenderPortraits(QSize(200, 200))
{
    setObjectName(QStringLiteral("Utilities"));
    // The order of these calls gives each picture its index, which has to equal the attempt code
    // it shows. The portraits below are likewise picked by fixed index in LoadPortrait.
    HJIcons.Add(Pictures::Blank);
    HJIcons.Add(Pictures::Tick);
    HJIcons.Add(Pictures::Cross);
    HJIcons.Add(Pictures::Pass);
    GenderPortraits.Add(Pictures::PortraitMale);
    GenderPortraits.Add(Pictures::PortraitFemale);
    GenderPortraits.Add(Pictures::PortraitNeutral);
}

void TUtilities::ShowProgressText(ProgressTarget* target, const QString& text)
{
    if (!target)
        return;
    target->SetText(text);
    target->SetMaximum(100);
    target->SetValue(0);
}

void TUtilities::ShowProgressCount(ProgressTarget* target, const QString& text, int count, int position)
{
    if (!target)
        return;
    target->SetText(ProgressCountText(text, count, position));
    target->SetMaximum(count);
    target->SetValue(position);
}

QString TUtilities::ProgressCountText(const QString& text, int count, int position)
{
    // The caption is joined on after the numbers are filled in, so a "%1" inside it stays as it
    // is. "Uploading" with count 12 and position 3 gives "Uploading 3 of 12".
    return text + QStringLiteral(" %1 of %2").arg(position).arg(count);
}

QString TUtilities::FormatDateDMY(const QDateTime& moment)
{
    const QDate date = moment.date();
    // The year 2000 itself gives "" as well, so a date still at a default of 1 January 2000 shows
    // as blank.
    if (!date.isValid() || date.year() <= 2000)
        return {};
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QString TUtilities::FormatEventDate(const QDateTime& moment)
{
    static const char* const months[]
        = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
    const QDate date = moment.date();
    // An invalid date has month 0, which would index before the start of the table.
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(((date.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

void TUtilities::LoadImageListBitmap(QImage* target, int width, int height, const ImageList* list, int index)
{
    if (!target || !list || index < 0 || index >= list->Count())
        return;
    *target = list->Image(index, QSize(width, height));
}

void TUtilities::SetDefaultPortrait(QImage* target) const
{
    LoadPortrait(target, QByteArray(), QString());
}

void TUtilities::SetPortraitFromBitmap(QImage* target, const QImage* source, const QString& gender) const
{
    if (source && source->width() >= 1 && source->height() >= 1) {
        if (target)
            *target = *source;
        return;
    }
    LoadPortrait(target, QByteArray(), gender);
}

void TUtilities::LoadPortrait(QImage* target, const QByteArray& data, const QString& gender) const
{
    if (!target)
        return;
    if (!data.isEmpty()) {
        QImage picture;
        if (picture.loadFromData(data)) {
            *target = picture;
            return;
        }
    }
    // Neutral stays for an empty or unknown gender; "boys" gives 0 and "Girl" gives 1.
    int index = 2;
    const QChar first = gender.isEmpty() ? QChar() : gender.front();
    if (first == u'M' || first == u'm' || first == u'B' || first == u'b')
        index = 0;
    else if (first == u'F' || first == u'f' || first == u'G' || first == u'g')
        index = 1;
    LoadImageListBitmap(target, 200, 200, &GenderPortraits, index);
}

bool TUtilities::IsHighJumpEvent(const QString& eventType)
{
    return eventType == QLatin1String("High Jump") || eventType == QLatin1String("High Jump Fosbury")
        || eventType == QLatin1String("High Jump Scissor") || eventType == QLatin1String("AWDHJ");
}

QString TUtilities::GetAppVersion()
{
    return QStringLiteral("V" ARDENTA_VERSION_TEXT);
}

// Only the first underscore separates; further ones are dropped, so "Heat_A_B" gives "Heat" and
// "AB", and a name without one is all heat type. The outputs are cleared before the name is read,
// so the name must not be one of the strings passed as an output.
void TUtilities::SplitHeatName(const QString& heatName, QString& heatType, QString& division)
{
    heatType.clear();
    division.clear();
    const qsizetype separator = heatName.indexOf(QLatin1Char('_'));
    if (separator < 0) {
        heatType = heatName;
        return;
    }
    heatType = heatName.left(separator);
    for (qsizetype i = separator + 1; i < heatName.size(); ++i)
        if (heatName[i] != u'_')
            division += heatName[i];
}

QString TUtilities::HeatTypeOf(const QString& heatName)
{
    QString heatType, division;
    SplitHeatName(heatName, heatType, division);
    return heatType;
}

QString TUtilities::ShownHeatName(const QString& heatName)
{
    QString heatType, division;
    SplitHeatName(heatName, heatType, division);
    // A missing part leaves no stray space: "_A" is shown as "A".
    if (heatType.isEmpty() || division.isEmpty())
        return heatType + division;
    return heatType + QLatin1Char(' ') + division;
}

QString TUtilities::DivisionOf(const QString& heatName)
{
    QString heatType, division;
    SplitHeatName(heatName, heatType, division);
    return division;
}

QString TUtilities::MakeHeatName(const QString& heatType, const QString& division) const
{
    return MakeHeatNameWith(heatType, division, QStringLiteral("_"));
}

// An unknown or empty type becomes "Heat" and an unknown division is left out: with "_", "x" and
// "b" give "Heat_b", while "Final" and "Z" give "Final". Accepted parts keep the caller's letter
// case.
QString TUtilities::MakeHeatNameWith(
    const QString& heatType, const QString& division, const QString& separator) const
{
    QString name = heatType;
    if (heatType.isEmpty() || IndexIgnoringCase(heatTypes, heatType) < 0)
        name = QStringLiteral("Heat");
    if (!division.isEmpty() && IndexIgnoringCase(divisionLetters, division) >= 0)
        name += separator + division;
    return name;
}

// Ranks Heat, Semi, Final by exact letter case. Any other text as `a` gives 1 unless both are
// equal, so two different unknown types each count as the greater one.
int TUtilities::CompareHeatTypes(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    if (a == QLatin1String("Heat"))
        return -1;
    if (a != QLatin1String("Semi"))
        return 1;
    return b == QLatin1String("Final") ? -1 : 1;
}

// A division not in the list, the empty one included, has index -1 and so comes before "A"; R and
// N follow J.
int TUtilities::CompareDivisions(const QString& a, const QString& b) const
{
    return Sign(IndexIgnoringCase(divisionLetters, a) - IndexIgnoringCase(divisionLetters, b));
}

// The number decides first, so "9M" comes before "12F" although plain text order would reverse
// them. With the same number, "F" goes first.
int TUtilities::CompareAgeGroups(const QString& a, const QString& b)
{
    // An empty age group has neither a number part nor a last character.
    const QString numberA = a.left(a.size() - 1);
    const QString numberB = b.left(b.size() - 1);
    const QString lastA = a.right(1);
    const QString lastB = b.right(1);
    bool ok = false;
    int valueA = numberA.toInt(&ok);
    if (!ok)
        valueA = 0;
    int valueB = numberB.toInt(&ok);
    if (!ok)
        valueB = 0;
    if (valueA != valueB)
        return valueA < valueB ? -1 : 1;
    // Number parts that do not read both count as 0, so their texts must match too before the last
    // letter decides: "U9F" and "U10M" give 0.
    if (numberA == numberB && lastA != lastB)
        return lastA == QLatin1String("F") ? -1 : 1;
    return 0;
}

void TUtilities::SortDivisions(QStringList& divisions) const
{
    ExchangeSort(divisions, [this](const QString& a, const QString& b) { return CompareDivisions(a, b); });
}

QString TUtilities::JoinDivisions(QStringList divisions) const
{
    SortDivisions(divisions);
    // Sorting has put an empty division at the front, so a list with nothing else gives no text at
    // all.
    if (divisions.isEmpty() || (divisions.size() == 1 && divisions.front().isEmpty()))
        return {};
    QString text
        = divisions.front().isEmpty() ? QStringLiteral(" -") : QStringLiteral(" ") + divisions.front();
    for (qsizetype i = 1; i < divisions.size(); ++i)
        text += QStringLiteral(", ") + divisions[i];
    return text;
}

QString TUtilities::OrdinalSuffix(int n)
{
    // The last two digits are tested first because 11 and 111 take "th" while 21 takes "st". A
    // negative n falls through to "th".
    const int lastTwo = n % 100;
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13)
        return QStringLiteral("th");
    switch (n % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

bool TUtilities::IsImprovementUp(const QString& improvement)
{
    // The leading :: reaches the free function; without it the method would call itself without
    // end. The next three methods need it for the same reason.
    return ::IsImprovementUp(improvement);
}
bool TUtilities::IsMinutesSeconds(const QString& uom)
{
    return ::IsMinutesSeconds(uom);
}
QString TUtilities::FormatResultValue(const QString& uom, float value)
{
    return ::FormatResultValue(uom, value);
}
float TUtilities::ParseResultValue(const QString& text, const QString& uom)
{
    return ::ParseResultValue(text, uom);
}

int CompareIntegerStrings(const QStringList& list, int i, int j)
{
    const auto number = [&list](int index) {
        bool ok = false;
        // An index outside the list yields an empty text here, so it counts as -1 too.
        const int value = list.value(index).toInt(&ok);
        return ok ? value : -1;
    };
    const int a = number(i);
    const int b = number(j);
    // Compared rather than subtracted, as the difference of two far-apart integers could overflow.
    return (a > b) - (a < b);
}
