#pragma once
#include "model/Records.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

class FlowLayout;
class QLabel;
class QVBoxLayout;
class TSelectButton;

// One event type of the grouped view: a 60-high header that sticks to the view's top while the section is
// scrolled through, and one sub-section per heat name below it.
class GroupSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 60;

    GroupSection(QWidget* parent, const QString& eventType);
    QString Tag() const { return tag; }
    QWidget* Header() const { return header; }
    QVBoxLayout* SubSectionLayout() const { return subSections; }
    void SetHeaderTop(int top);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString tag;
    QWidget* header;
    QVBoxLayout* subSections;
};

// One heat name of a section: its heading, the cells in rows, and a band colour fading to white at its top
// and bottom edges.
class GroupSubSection : public QWidget {
    Q_OBJECT
public:
    GroupSubSection(QWidget* parent, const QString& heatType);
    QString Tag() const { return tag; }
    QWidget* Grid() const { return grid; }
    FlowLayout* Cells() const { return cells; }
    QColor Band() const { return band; }
    void SetBand(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString tag;
    QColor band = Qt::white;
    QWidget* grid;
    FlowLayout* cells;
};

// A 64 x 64 cell holding one scheduled event's button; the cell, not the button, takes the tap.
class GroupedCell : public QWidget {
    Q_OBJECT
public:
    GroupedCell(QWidget* parent, const std::shared_ptr<t_event_guids>& event, const QString& groupKey);
    TSelectButton* Button() const { return button; }
    const std::shared_ptr<t_event_guids>& Event() const { return event; }
    QString GroupKey() const { return groupKey; }
    std::function<void(GroupedCell*)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSelectButton* button;
    std::shared_ptr<t_event_guids> event;
    QString groupKey;
    bool pressed = false;
};
