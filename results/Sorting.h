#pragma once
#include <QString>
#include <functional>
#include <vector>

class CardState;
class t_member_data;

// The results screen's row order and its search match, without widgets. The comparisons answer -1, 0 or 1;
// they are not strict weak orders (a "fixed" answer ignores the direction, an unreadable PB falls back to
// the number order), so the rows are ordered by the two sorts below, never by std::sort.
namespace Sorting {
enum SortKey { IdNumber = 0, Firstname = 1, Lastname = 2, PB = 3, Place = 4, OrderNumber = 5 };

// The items of the sort list, which are also the values of the setting `sorting`, by key.
const std::vector<QString>& SortTexts();
// The key whose text equals `text` exactly; any other text keeps `current`.
int UpdateSortKey(const QString& text, int current);

// What the comparisons read of a row, read once per sort: a PB text is parsed once, not at every comparison.
struct RowKey {
    static RowKey Of(const CardState& row);
    int number = -1;
    QString firstname;
    QString surname;
    bool hasPB = false;
    bool pbReadable = false;
    float pb = 0;
    bool improvementUp = false;
    int place = 0;
    QString order;
};

// Without regard to letter case.
int CompareTexts(const QString& a, const QString& b);
// Membership numbers as integers (-1 when not one), then first names by character codes.
int CompareByIdNumber(const CardState& a, const CardState& b);
int CompareRows(const CardState& a, const CardState& b, int sortKey, bool ascending);
int CompareByIdNumber(const RowKey& a, const RowKey& b);
int CompareRows(const RowKey& a, const RowKey& b, int sortKey, bool ascending);

// Stable: each row moves back past the rows that compare greater, so equal rows keep their order.
template <typename T>
void InsertionSort(std::vector<T>& rows, const std::function<int(const T&, const T&)>& compare)
{
    for (std::size_t i = 1; i < rows.size(); ++i) {
        T row = rows[i];
        std::size_t j = i;
        while (j > 0 && compare(rows[j - 1], row) > 0) {
            rows[j] = rows[j - 1];
            --j;
        }
        rows[j] = row;
    }
}

// The Denominated list's order: each position takes, in turn, every later row that compares below the row
// now there.
template <typename T>
void ExchangeSort(std::vector<T>& rows, const std::function<int(const T&, const T&)>& compare)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (compare(rows[i], rows[j]) > 0)
                std::swap(rows[i], rows[j]);
}

// The Nominated tab's search: empty text, or the member's ID or "first last" contains it (case ignored).
bool MatchesSearch(const t_member_data& member, const QString& text);
} // namespace Sorting
