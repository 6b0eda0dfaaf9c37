#pragma once
#include <QLayout>
#include <QList>

// Cells of one fixed size laid out in rows, left to right, as many per row as the width holds; its height
// follows the width. Qt Widgets has no such layout.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, QSize cell);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items.size()); }
    QLayoutItem* itemAt(int index) const override { return items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int ColumnsFor(int width) const;

    QSize cell;
    QList<QLayoutItem*> items;
};
