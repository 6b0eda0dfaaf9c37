/*
 * Turns the stored event types, favourites and members into the rows, selector texts and member
 * counts that the picker and the Manual tab show. Lists and MemberTable are filled by Build and
 * then only read: Rows filters records that Build has already sorted, and Count adds up totals
 * that Build has made. Both hold copies of the texts, so a change in the store shows only after
 * another Build. The free functions keep no state and work from their arguments alone.
 */
#include "events/EventCatalogue.h"

#include <algorithm>

namespace EventCatalogue {
int CategoryIndex(const QString& category)
{
    for (int i = 0; i < CategoryCount; ++i)
        if (category == Categories[std::size_t(i)])
            return i;
    return -1;
}

int ViewOrder(const QString& viewOrder)
{
    // An empty or non-numeric text fails the conversion and gives 99, which sorts it behind the
    // types numbered below 99; "7" gives 7.
    bool ok = false;
    const int order = viewOrder.toInt(&ok);
    return ok ? order : 99;
}

void Lists::Build(const RecordList<t_event_data>& eventTypes)
{
    // A second Build replaces the lists; without the clearing it would append every type again.
    for (auto& list : records)
        list.clear();
    for (const auto& entry : eventTypes) {
        const t_event_data* type = entry.second.get();
        if (!type)
            continue;
        const int category = CategoryIndex(type->eventTypeCategory);
        // A type outside the three categories appears in no list. The check also guards the
        // subscript below, where -1 would become a huge index.
        if (category < 0)
            continue;
        records[std::size_t(category)].append({ type->shortName, type->eventTypeGuid, type->eventTypeCategory,
            type->subCategory, ViewOrder(type->viewOrder) });
    }
    // The lists' index: sub-category, then order; records equal on both keep the store's order.
    for (auto& list : records)
        std::stable_sort(list.begin(), list.end(), [](const Record& a, const Record& b) {
            // Rows starts a header whenever the sub-category changes, so equal ones must lie side
            // by side. The comparison heeds case: "Hurdles" and "hurdles" are two groups.
            const int bySub = a.SubCategory.compare(b.SubCategory);
            return bySub != 0 ? bySub < 0 : a.Order < b.Order;
        });
}

QList<Row> Lists::Rows(int category, const QString& search) const
{
    QList<Row> rows;
    // Null until the first row is written, so the first group gets its header even when its
    // sub-category is an empty text. It points into the records, which the loop leaves unchanged.
    const QString* currentSub = nullptr;
    for (const Record& record : Records(category)) {
        // Filtered before the header test, so a sub-category without a match writes nothing.
        if (!search.isEmpty() && !record.Event.contains(search, Qt::CaseInsensitive))
            continue;
        if (!currentSub || *currentSub != record.SubCategory) {
            rows.append({ true, record.SubCategory });
            currentSub = &record.SubCategory;
        }
        rows.append({ false, record.Event });
    }
    return rows;
}

QString CategoryTitle(const QString& category)
{
    if (category.isEmpty())
        return category;
    return category.left(1).toUpper() + category.mid(1);
}

QList<Row> FavouriteRows(const RecordList<t_event_data>& favourites)
{
    // Two lists kept in step: names[i] holds the event names of categories[i]. A hash would lose
    // the order in which the categories first occur.
    QStringList categories;
    QList<QStringList> names;
    for (const auto& entry : favourites) {
        const t_event_data* type = entry.second.get();
        if (!type)
            continue;
        qsizetype at = categories.indexOf(type->eventTypeCategory);
        if (at < 0) {
            categories.append(type->eventTypeCategory);
            names.append(QStringList());
            at = categories.size() - 1;
        }
        names[at].append(type->shortName);
    }
    QList<Row> rows;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        QStringList group = names[i];
        std::stable_sort(group.begin(), group.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        rows.append({ true, CategoryTitle(categories[i]) });
        for (const QString& name : group)
            rows.append({ false, name });
    }
    return rows;
}

namespace {
int AgeNumber(const QString& age)
{
    // "12" gives 12, while a text such as "Open" gives 1000 and goes behind the numbered ages.
    bool ok = false;
    const int number = age.toInt(&ok);
    return ok ? number : 1000;
}

void AppendDistinct(QStringList& list, const QString& text)
{
    if (!list.contains(text, Qt::CaseInsensitive))
        list.append(text);
}
} // namespace

QStringList OrderAges(QStringList ages)
{
    // This exchange is not stable, so ages with equal numbers can change places: Open, Masters, 9
    // becomes 9, Masters, Open, because 9 swaps with Open directly. A stable sort would give a
    // different order of buttons.
    for (qsizetype i = 0; i < ages.size(); ++i)
        for (qsizetype j = i + 1; j < ages.size(); ++j)
            if (AgeNumber(ages[j]) < AgeNumber(ages[i]))
                ages.swapItemsAt(i, j);
    return ages;
}

QStringList SelectorAges(const RecordList<t_member_data>& members)
{
    QStringList ages;
    for (const auto& entry : members)
        if (entry.second)
            AppendDistinct(ages, entry.second->ageGroup);
    return OrderAges(ages);
}

QStringList SelectorGenders(const RecordList<t_member_data>& members)
{
    QStringList genders;
    for (const auto& entry : members)
        if (entry.second)
            AppendDistinct(genders, entry.second->gender);
    std::stable_sort(genders.begin(), genders.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return genders;
}

void MemberTable::Build(const RecordList<t_member_data>& source)
{
    members.clear();
    perAG.clear();
    members.reserve(source.Count());
    // A centre's twenty thousand members share a few dozen age groups and genders: each pair's text is
    // written once and shared by its members' rows.
    struct Group {
        QString ag;
        int count = 0;
    };
    QHash<std::pair<QString, QString>, Group> groups;
    for (const auto& entry : source) {
        const t_member_data* member = entry.second.get();
        if (!member)
            continue;
        // Groups are keyed by the exact spelling, so each row keeps its member's own letter case;
        // spellings are merged only in the totals below.
        auto group = groups.find({ member->ageGroup, member->gender });
        if (group == groups.end())
            group = groups.insert(
                { member->ageGroup, member->gender }, { member->ageGroup + member->gender, 0 });
        ++group->count;
        members.append(
            { member->memberID, member->firstname + QLatin1Char(' ') + member->surname, group->ag });
    }
    // Spellings that differ in case meet under one key: three members in "U13F" and two in "u13f"
    // make 5 under "u13f". A new key starts from 0.
    for (const Group& group : std::as_const(groups))
        perAG[group.ag.toCaseFolded()] += group.count;
    // Set even when the source held no members: open means built, not filled.
    open = true;
}

int MemberTable::Count(const QStringList& ageGenders) const
{
    QStringList seen;
    int total = 0;
    for (const QString& ag : ageGenders) {
        // Folded in the same way as the keys in Build, or the lookup would miss. A text that no
        // member has adds 0.
        const QString key = ag.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.append(key);
        total += perAG.value(key);
    }
    return total;
}
} // namespace EventCatalogue
