/*
 * Lays items out in equal cells, left to right and then down, with as many columns as the width
 * allows.
 */
#include "events/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, QSize cell)
    : QLayout(parent)
    , cell(cell)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt hands over ownership and returns null once empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return items.takeAt(index);
}

int FlowLayout::ColumnsFor(int width) const
{
    // With cells 100 wide, a width of 350 gives 3 columns; a width of 60 still gives 1, which
    // keeps later divisions valid.
    return qMax(1, width / cell.width());
}

int FlowLayout::heightForWidth(int width) const
{
    if (items.isEmpty())
        return 0;
    const int columns = ColumnsFor(width);
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    return rows * cell.height();
}

QSize FlowLayout::sizeHint() const
{
    // Prefers at most six columns.
    return QSize(cell.width() * qMax<qsizetype>(1, qMin<qsizetype>(items.size(), 6)),
        heightForWidth(cell.width() * 6));
}

QSize FlowLayout::minimumSize() const
{
    return QSize(cell.width(), items.isEmpty() ? 0 : cell.height());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int columns = ColumnsFor(rect.width());
    for (int i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QRect(rect.x() + (i % columns) * cell.width(),
            rect.y() + (i / columns) * cell.height(), cell.width(), cell.height()));
}
