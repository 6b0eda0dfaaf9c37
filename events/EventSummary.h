#pragma once
#include <QWidget>

class QLabel;

// One row of the results summary: place, member number, age group and gender, name and result, in the
// columns the header row lines up with.
class SummaryRow : public QWidget {
    Q_OBJECT
public:
    explicit SummaryRow(QWidget* parent = nullptr);

    static constexpr int RowHeight = 30;
    // The columns' texts start this far in, where the header labels start.
    static constexpr int Padding = 13;
    // Column offsets from the padding; wide enough for the texts at the list's font size 12.
    static constexpr int IDLeft = 40;
    static constexpr int AGLeft = 85;
    static constexpr int MemberLeft = 135;
    static constexpr int ResultWidth = 80;
    static constexpr int RightMargin = 5;

    // A column's offset from the padding.
    static int ColumnLeft(const QLabel* column);
    // Member and result columns for a row of the given width.
    void PlaceColumns(int width);

    QLabel* LabelPlace = nullptr;
    QLabel* LabelID = nullptr;
    QLabel* LabelAG = nullptr;
    QLabel* LabelMember = nullptr;
    QLabel* LabelResult = nullptr;
    // The list width the texts were last fitted to.
    int fittedWidth = -1;
};
