#pragma once
#include <QHash>
#include <QPair>
#include <QStaticText>
#include <QStyledItemDelegate>

// The columns of the results summary's rows: place, member number, age group and gender, name and result,
// which the header row lines up with.
struct SummaryColumns {
    enum Column { Place, ID, AG, Member, Result, Count };

    static constexpr int RowHeight = 30;
    // The columns' texts start this far in, where the header labels start.
    static constexpr int Padding = 13;
    // Column offsets from the padding; wide enough for the texts at the list's font size 12.
    static constexpr int IDLeft = 40;
    static constexpr int AGLeft = 85;
    static constexpr int MemberLeft = 135;
    static constexpr int ResultWidth = 80;
    static constexpr int RightMargin = 5;

    // The item data role that holds a column's text.
    static int Role(Column column) { return Qt::UserRole + int(column); }
    // A column's cell in a row of the given width, from the row's corner.
    static QRect Cell(Column column, int width);
};

// Paints the summary's rows from their items' texts, each text shrunk to fit its cell: one painter for the
// whole list, where a widget per row cost a thousand entrants' hand-back a tenth of a second.
class SummaryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct FittedText {
        QFont font;
        QStaticText text;
    };
    // Each column's texts in their fitted fonts, for the row width they were fitted to.
    mutable QHash<QPair<int, QString>, FittedText> fitted;
    mutable int fittedWidth = -1;
};
