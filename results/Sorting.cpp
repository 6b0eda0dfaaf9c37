#include "results/Sorting.h"

#include "model/Records.h"
#include "model/ResultValue.h"
#include "results/CardState.h"

namespace {
// A PB text as a value: "minutes:seconds" or a plain number, every part a number.
bool ReadPB(const QString& text, float& value)
{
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
    value = ParseResultValue(trimmed);
    return true;
}

int MembershipNumber(const CardState& row)
{
    bool ok = false;
    const int number = row.entrant ? row.entrant->membershipNumber.trimmed().toInt(&ok) : 0;
    return ok ? number : -1;
}

QString FirstnameOf(const CardState& row)
{
    return row.member ? row.member->firstname : QString();
}

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

struct Answer {
    int value = 0;
    bool fixed = false;
};

// The exactly-one-side rule of three keys: the row with the value comes first, whatever the direction.
Answer OneSided(bool aHasIt)
{
    return { aHasIt ? -1 : 1, true };
}

Answer ComparePB(const CardState& a, const CardState& b)
{
    const bool hasA = a.pbRecord != nullptr;
    const bool hasB = b.pbRecord != nullptr;
    if (hasA != hasB)
        return OneSided(hasA);
    if (!hasA)
        return { Sorting::CompareByIdNumber(a, b) };
    float va = 0, vb = 0;
    if (!ReadPB(a.pbRecord->resultValue, va) || !ReadPB(b.pbRecord->resultValue, vb))
        return { Sorting::CompareByIdNumber(a, b), true };
    if (va == vb)
        return { Sorting::CompareByIdNumber(a, b) };
    const bool up = a.eventData && IsImprovementUp(a.eventData->improvement);
    return { (va > vb) == up ? -1 : 1 };
}

Answer ComparePlace(const CardState& a, const CardState& b)
{
    const int pa = a.Place();
    const int pb = b.Place();
    if (pa > 0 && pb > 0 && pa != pb)
        return { pa < pb ? -1 : 1 };
    if ((pa != 0) != (pb != 0))
        return OneSided(pa != 0);
    return { Sorting::CompareByIdNumber(a, b) };
}

Answer CompareOrder(const CardState& a, const CardState& b)
{
    const QString ca = a.result ? a.result->comments : QString();
    const QString cb = b.result ? b.result->comments : QString();
    if (!ca.isEmpty() && !cb.isEmpty()) {
        const int texts = Sorting::CompareTexts(ca, cb);
        return { texts != 0 ? texts : Sorting::CompareByIdNumber(a, b) };
    }
    if (ca.isEmpty() != cb.isEmpty())
        return OneSided(!ca.isEmpty());
    return { Sorting::CompareByIdNumber(a, b) };
}

Answer CompareNames(const QString& a, const QString& b, const CardState& rowA, const CardState& rowB)
{
    const int texts = Sorting::CompareTexts(a, b);
    return { texts != 0 ? texts : Sorting::CompareByIdNumber(rowA, rowB) };
}
} // namespace

namespace Sorting {
const std::vector<QString>& SortTexts()
{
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

int CompareByIdNumber(const CardState& a, const CardState& b)
{
    const int na = MembershipNumber(a);
    const int nb = MembershipNumber(b);
    if (na != nb)
        return na < nb ? -1 : 1;
    return Sign(QString::compare(FirstnameOf(a), FirstnameOf(b), Qt::CaseSensitive));
}

int CompareRows(const CardState& a, const CardState& b, int sortKey, bool ascending)
{
    Answer answer;
    switch (sortKey) {
    case IdNumber:
        answer = { CompareByIdNumber(a, b) };
        break;
    case Firstname:
        answer = CompareNames(a.member->firstname, b.member->firstname, a, b);
        break;
    case Lastname:
        answer = CompareNames(a.member->surname, b.member->surname, a, b);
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
        return 0;
    }
    return answer.fixed || ascending ? answer.value : -answer.value;
}

bool MatchesSearch(const t_member_data& member, const QString& text)
{
    return text.isEmpty() || member.memberID.contains(text, Qt::CaseInsensitive)
        || (member.firstname + QLatin1Char(' ') + member.surname).contains(text, Qt::CaseInsensitive);
}
} // namespace Sorting
