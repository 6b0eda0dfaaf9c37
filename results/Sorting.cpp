/*
 * Compares two rows of the results screen under a chosen sort key, and matches members against a
 * search text. RowKey::Of first reads what the comparisons need from a card; CompareRows then
 * picks the comparison for the key and turns its answer round for a descending sort. An answer
 * marked `fixed` is not turned. Ties end in CompareByIdNumber, so two rows compare equal only when
 * number and first name agree as well, or when the sort key is unknown.
 */
#include "results/Sorting.h"

#include "model/Records.h"
#include "model/ResultValue.h"
#include "results/CardState.h"

namespace {
// A PB text as a value: "minutes:seconds" or a plain number, every part a number.
bool ReadPB(const QString& text, float& value)
{
    // `value` is written only on success. "1:05.3" splits into "1" and "05.3", both numbers, and
    // is readable; ":45.2" passes with its minutes left out; "1:" fails for want of seconds, and
    // "1:02:03" because "1:02" is not a number.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    bool ok = true;
    if (colon >= 0) {
        const QString minutes = trimmed.left(colon).trimmed();
        if (!minutes.isEmpty())
            minutes.toDouble(&ok);
        if (!ok)
            return false;
    }
    trimmed.mid(colon + 1).trimmed().toDouble(&ok);
    if (!ok)
        return false;
    // The conversions above only test the parts; the value itself comes from the whole trimmed
    // text.
    value = ParseResultValue(trimmed);
    return true;
}

int Sign(int value)
{
    // QString::compare promises only the sign of its answer, not its size, while the comparisons
    // here answer -1, 0 or 1.
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// `value` is the answer for an ascending sort. `fixed` tells CompareRows to keep it for a
// descending one too.
struct Answer {
    int value = 0;
    bool fixed = false;
};

// The exactly-one-side rule of three keys: the row with the value comes first, whatever the direction.
Answer OneSided(bool aHasIt)
{
    return { aHasIt ? -1 : 1, true };
}

using Sorting::RowKey;

Answer ComparePB(const RowKey& a, const RowKey& b)
{
    if (a.hasPB != b.hasPB)
        return OneSided(a.hasPB);
    if (!a.hasPB)
        return { Sorting::CompareByIdNumber(a, b) };
    // At least one text has no value to compare, so the number order decides, in the same way for
    // both directions.
    if (!a.pbReadable || !b.pbReadable)
        return { Sorting::CompareByIdNumber(a, b), true };
    if (a.pb == b.pb)
        return { Sorting::CompareByIdNumber(a, b) };
    // Ascending puts the better PB first. With improvement upwards 5.2 comes before 4.8, as both
    // sides are true; with improvement downwards 12.1 comes before 12.5, as both are false. The
    // direction is read from `a` alone.
    return { (a.pb > b.pb) == a.improvementUp ? -1 : 1 };
}

Answer ComparePlace(const RowKey& a, const RowKey& b)
{
    if (a.place > 0 && b.place > 0 && a.place != b.place)
        return { a.place < b.place ? -1 : 1 };
    // 0 counts as no place. A row with place 2 stands before one with place 0 in both directions.
    if ((a.place != 0) != (b.place != 0))
        return OneSided(a.place != 0);
    return { Sorting::CompareByIdNumber(a, b) };
}

Answer CompareOrder(const RowKey& a, const RowKey& b)
{
    if (!a.order.isEmpty() && !b.order.isEmpty()) {
        const int texts = Sorting::CompareTexts(a.order, b.order);
        return { texts != 0 ? texts : Sorting::CompareByIdNumber(a, b) };
    }
    if (a.order.isEmpty() != b.order.isEmpty())
        return OneSided(!a.order.isEmpty());
    return { Sorting::CompareByIdNumber(a, b) };
}

// The tie-break is part of the answer, so a descending sort turns the number order among equal
// names as well.
Answer CompareNames(const QString& a, const QString& b, const RowKey& rowA, const RowKey& rowB)
{
    const int texts = Sorting::CompareTexts(a, b);
    return { texts != 0 ? texts : Sorting::CompareByIdNumber(rowA, rowB) };
}
} // namespace

namespace Sorting {
const std::vector<QString>& SortTexts()
{
    // The position of each text is its SortKey value, which UpdateSortKey relies on, so the list
    // and the enum have to change together.
    static const std::vector<QString> texts { QStringLiteral("ID Number"), QStringLiteral("Firstname"),
        QStringLiteral("Lastname"), QStringLiteral("PB"), QStringLiteral("Place"), QStringLiteral("Order#") };
    return texts;
}

int UpdateSortKey(const QString& text, int current)
{
    const auto& texts = SortTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return static_cast<int>(i);
    return current;
}

int CompareTexts(const QString& a, const QString& b)
{
    return Sign(QString::compare(a, b, Qt::CaseInsensitive));
}

RowKey RowKey::Of(const CardState& row)
{
    RowKey key;
    bool ok = false;
    const int number = row.entrant ? row.entrant->membershipNumber.trimmed().toInt(&ok) : 0;
    // Covers both a missing entrant, where `ok` is still false, and a text that is not an integer.
    // Such rows sort before those with a number of 0 or more.
    key.number = ok ? number : -1;
    if (row.member) {
        key.firstname = row.member->firstname;
        key.surname = row.member->surname;
    }
    key.hasPB = row.pbRecord != nullptr;
    // The text is read only when there is a record; otherwise, or when it cannot be read, `pb`
    // stays 0 and must not be used.
    key.pbReadable = key.hasPB && ReadPB(row.pbRecord->resultValue, key.pb);
    key.improvementUp = row.eventData && IsImprovementUp(row.eventData->improvement);
    key.place = row.Place();
    key.order = row.result ? row.result->comments : QString();
    return key;
}

int CompareByIdNumber(const RowKey& a, const RowKey& b)
{
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    return Sign(QString::compare(a.firstname, b.firstname, Qt::CaseSensitive));
}

// Builds both keys at each call. A sort of many rows does better to build the keys once and
// compare those.
int CompareByIdNumber(const CardState& a, const CardState& b)
{
    return CompareByIdNumber(RowKey::Of(a), RowKey::Of(b));
}

int CompareRows(const RowKey& a, const RowKey& b, int sortKey, bool ascending)
{
    Answer answer;
    switch (sortKey) {
    case IdNumber:
        answer = { CompareByIdNumber(a, b) };
        break;
    case Firstname:
        answer = CompareNames(a.firstname, b.firstname, a, b);
        break;
    case Lastname:
        answer = CompareNames(a.surname, b.surname, a, b);
        break;
    case PB:
        answer = ComparePB(a, b);
        break;
    case Place:
        answer = ComparePlace(a, b);
        break;
    case OrderNumber:
        answer = CompareOrder(a, b);
        break;
    default:
        // An unknown key makes all rows equal, and as both sorts move rows only on an answer above
        // 0, the order stays as it was.
        return 0;
    }
    // With PB descending, a row with a PB against one without gives a fixed -1, which stays -1; an
    // ordinary -1 becomes 1.
    return answer.fixed || ascending ? answer.value : -answer.value;
}

int CompareRows(const CardState& a, const CardState& b, int sortKey, bool ascending)
{
    return CompareRows(RowKey::Of(a), RowKey::Of(b), sortKey, ascending);
}

// The names are joined by one space, so "ann sm" finds Ann Smith. The text is not trimmed, so its
// outer spaces count.
bool MatchesSearch(const t_member_data& member, const QString& text)
{
    return text.isEmpty() || member.memberID.contains(text, Qt::CaseInsensitive)
        || (member.firstname + QLatin1Char(' ') + member.surname).contains(text, Qt::CaseInsensitive);
}
} // namespace Sorting
