#pragma once
#include "results/Placing.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CardState;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

// A light blue glow that pulses behind the controls still waiting for input.
class TieHighlight : public QWidget {
    Q_OBJECT
public:
    explicit TieHighlight(QWidget* parent);
    qreal Level() const { return level; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* pulse = nullptr;
    qreal level = 1;
};

// One line of the tie dialog: the tied athlete's card and the controls of its choices. Nothing is owned.
class t_simpleHJedit {
public:
    virtual ~t_simpleHJedit() = default;

    CardState* resultRow = nullptr;
    QRadioButton* attempt1Radio = nullptr;
    QRadioButton* attempt2Radio = nullptr;
    QRadioButton* attempt3Radio = nullptr;
    QComboBox* overallCombo = nullptr;
    QWidget* overallLayout = nullptr;
    TieHighlight* attemptsHighlight = nullptr;
    TieHighlight* overallHighlight = nullptr;

    // The tie block this line belongs to.
    QString groupKey;
    QString heightText;
    int tiePlace = 0;

    int SelectedAttempt() const;
};

// "Set High Jump Attempts": asks, for athletes tied on their cleared height in a simple high jump, at which
// attempt each cleared it and, where that is equal too, their overall order. It covers its parent.
class TieDialog : public QWidget {
    Q_OBJECT
public:
    explicit TieDialog(QWidget* parent = nullptr);
    ~TieDialog() override;

    // Opens the dialog for the tie list and returns true when it waits for input. Nothing happens when it is
    // already shown or fewer than two rows tie; when the stored choices are already complete it stays
    // hidden and returns false. `beforeOpening` runs just before it fades in (the screen closes its keypad).
    bool ShowTieDialog(const std::vector<CardState*>& tieList);
    bool IsOpen() const { return open; }

    // One athlete's line, in the block of its tie place, group and height; nothing without a row or for a
    // tie place below 1.
    void AddTieRow(const TieChoice& choice);
    // Marks what is missing and returns whether every line has what it needs.
    bool TieInputComplete();
    void ApplyTieInput();

    const std::vector<std::unique_ptr<t_simpleHJedit>>& TieEdits() const { return tieEdits; }
    QPushButton* ConfirmButton() const { return confirm; }
    // The block headers in order ("1st Place Tie:").
    QStringList BlockTitles() const;

    std::function<void()> beforeOpening;
    // Confirm with complete input: the choices are written; the screen places the rows again.
    std::function<void()> onConfirmed;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void TieInputChanged();
    void ConfirmClicked();
    void LayoutBox();
    void LayoutTieHeader();
    void ClearRows();
    void Fade(bool in);
    std::vector<TieChoice> Choices() const;

    struct Block {
        int tiePlace;
        QString groupKey;
        QString heightText;
        QWidget* widget;
        QLabel* title;
    };

    QFrame* box = nullptr;
    QLabel* title = nullptr;
    QWidget* header = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QPushButton* confirm = nullptr;
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<t_simpleHJedit>> tieEdits;
    bool open = false;
};
