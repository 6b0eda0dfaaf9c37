#pragma once
#include <QWidget>

class FloatAnimation;
class QLabel;
class QPushButton;

// The bar under the views: the chosen event and heat, its age groups and genders and its counts, with the
// summary button and the arrow that opens the choice. It opens and shuts by its height.
class SelectionBar : public QWidget {
public:
    explicit SelectionBar(QWidget* page);

    void InitLayout();
    void ShowBarTexts(const QString& eventHeat, const QString& ageGender, const QString& counts);
    // The counts line alone: a hidden bar keeps the counts of the choice it would show.
    void ShowCounts(const QString& counts);
    void ShowSelectionBar();
    void HideSelectionBar();
    void SelectionBarHidden();
    bool SelectionBarShown() const { return selectionBarShown; }
    // A bar left collapsed by an animation cut short comes back; one tick's grace lets a running show finish.
    void ShowAgainIfCollapsed();

    QPushButton* Image = nullptr;
    QLabel* LabelEventHeat = nullptr;
    QPushButton* ButtonSummary = nullptr;
    QLabel* LabelAgeGender = nullptr;
    QLabel* LabelSelectionCounts = nullptr;
    FloatAnimation* FloatAnimationSelectionShow = nullptr;
    FloatAnimation* FloatAnimationSelectionHide = nullptr;

private:
    void AnimateSelectionBar(FloatAnimation* animation, int to);

    bool selectionBarShown = false;
    bool selectionBarRecheck = false;
};
