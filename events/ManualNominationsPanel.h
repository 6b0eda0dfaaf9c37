#pragma once
#include <QWidget>

class FloatAnimation;
class QListWidget;
class QPushButton;

// The day's nomination files over the screen, each with its trash button; it drops in and fades out.
class ManualNominationsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ManualNominationsPanel(QWidget* screen);

    void ShowManualNominations();
    void NominationDeleteClick(int row);
    void FinishNominationDeletions();
    void LayoutManualNominationsCloseClick();
    // The list keeps inside a small window.
    void FormResize();

    QWidget* LayoutSubManualNominations = nullptr;
    QListWidget* ListViewNominations = nullptr;
    QPushButton* LayoutManualNominationsClose = nullptr;
    FloatAnimation* FloatAnimationShowHideManualNominations1 = nullptr;

signals:
    // The list closes with its deletions done: the menu's button follows the files that are left.
    void Closing();
};
