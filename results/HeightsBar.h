#pragma once
#include <QPointer>
#include <QWidget>

class HeightList;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

// The strip of high-jump heights above the cards: the add button and the edit toggle beside the height
// items. It is hidden (0 high) until it grows in at the first placing of a high jump with attempts.
class HeightsBar : public QWidget {
    Q_OBJECT
public:
    explicit HeightsBar(QWidget* parent = nullptr);

    HeightList* List() const { return list; }
    QPushButton* AddButton() const { return buttonAddHeight; }
    // Stays pressed while height editing is on.
    QPushButton* EditToggle() const { return buttonEditHeight; }

    // A form 800 high or more takes the tall bar (100, buttons in a column), a smaller one the compact bar
    // (50, buttons side by side).
    void LayoutForFormHeight(int formHeight);
    int FullHeight() const { return fullHeight; }
    // Hidden and 0 high, without animation.
    void Collapse();
    // Shown and growing to its full height (1.5 s, elastic).
    void GrowIn();
    // Ends a running growth at once; false when none ran.
    bool SettleGrowth();
    bool Shown() const { return !isHidden(); }
    // Brings the selected item into view.
    void ScrollToItem(int index);

private:
    QPushButton* buttonAddHeight;
    QPushButton* buttonEditHeight;
    QWidget* buttonColumn;
    QScrollArea* scroll;
    HeightList* list;
    QPointer<QVariantAnimation> grow;
    int fullHeight = 50;
};
