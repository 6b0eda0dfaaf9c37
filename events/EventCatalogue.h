#pragma once
#include "model/RecordList.h"
#include "model/Records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The picker's rules without widgets: the event types of the three category lists, their rows under the
// search text, the Favourites list's groups, the Manual tab's age and gender selectors and the member
// table that counts members per age group and gender.
namespace EventCatalogue {
// One event type of a category list.
struct Record {
    QString Event; // shortName
    QString Guid;
    QString Category;
    QString SubCategory;
    int Order = 99; // viewOrder read as an integer, 99 when it is not one
};

// One row of a picker list: a group header or an event type's name.
struct Row {
    bool header = false;
    QString text;
    friend bool operator==(const Row&, const Row&) = default;
};

constexpr int CategoryCount = 3;
// The category lists in tab order 1 to 3; categories are matched exactly.
inline const std::array<QString, CategoryCount> Categories { QStringLiteral("running"),
    QStringLiteral("jumping"), QStringLiteral("throwing") };
inline const std::array<QString, CategoryCount> CategoryTitles { QStringLiteral("Running"),
    QStringLiteral("Jumping"), QStringLiteral("Throwing") };

// 0 to 2 for the three categories, -1 for any other (also one in another letter case).
int CategoryIndex(const QString& category);
int ViewOrder(const QString& viewOrder);

class Lists {
public:
    void Build(const RecordList<t_event_data>& eventTypes);
    const QList<Record>& Records(int category) const { return records[std::size_t(category)]; }
    // The list's rows: one header per sub-category, then its event types by Order, keeping only those whose
    // name holds the search text (case ignored); a sub-category left without an event type loses its header.
    QList<Row> Rows(int category, const QString& search = QString()) const;

private:
    std::array<QList<Record>, CategoryCount> records;
};

// The category with its first letter in upper case.
QString CategoryTitle(const QString& category);
// Grouped by category in the order each category first occurs in the favourites; names sorted within a
// group without regard to case.
QList<Row> FavouriteRows(const RecordList<t_event_data>& favourites);

// Age groups as the Manual tab's buttons show them: distinct without regard to case, the first spelling
// kept, exchanged into order by their number (1000 when not a number).
QStringList SelectorAges(const RecordList<t_member_data>& members);
// Distinct genders without regard to case, sorted without regard to case.
QStringList SelectorGenders(const RecordList<t_member_data>& members);
// The exchange sort of the age buttons, exactly as the selectors order them.
QStringList OrderAges(QStringList ages);

// The member table: one record per member with its age group and gender written together.
class MemberTable {
public:
    struct Member {
        QString ID;
        QString Name;
        QString AG;
    };
    void Build(const RecordList<t_member_data>& members);
    bool IsOpen() const { return open; }
    const QList<Member>& Members() const { return members; }
    // Members whose AG is one of the texts, case ignored, each text counted once.
    int Count(const QStringList& ageGenders) const;

private:
    QList<Member> members;
    QHash<QString, int> perAG; // by case-folded AG
    bool open = false;
};
} // namespace EventCatalogue
