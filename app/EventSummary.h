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
    static constexpr int IDLeft = 30;
    static constexpr int AGLeft = 75;
    static constexpr int MemberLeft = 120;
    static constexpr int ResultWidth = 50;

    // The place text read as an integer; 0 when it is not one.
    int Place() const;
    // Member and result columns for a row of the given width.
    void PlaceColumns(int width);

    QLabel* LabelPlace = nullptr;
    QLabel* LabelID = nullptr;
    QLabel* LabelAG = nullptr;
    QLabel* LabelMember = nullptr;
    QLabel* LabelResult = nullptr;
};
