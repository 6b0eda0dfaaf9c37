#pragma once
#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class FloatAnimation;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class StorageUpload;
class SupportArchive;
class SupportMail;

// The support panel of the events screen: packs the data folder each time it fades in and hands the
// archive over by e-mail or to the storage service. A busy cover lies over the controls while a step
// runs; the top bar with the close control stays usable above it. One step runs at a time: a reopen
// during a send shows the cover and packs nothing new until it ends.
class TSupportPanel : public QWidget {
    Q_OBJECT
public:
    // layer is the events screen's LayoutBackup; the panel fills it. bar becomes the cover's bar.
    TSupportPanel(QWidget* layer, QProgressBar* bar);
    ~TSupportPanel() override;

    void ButtonBackupClick();
    void LayoutBackupCloseClick();
    void BackupBGClick();
    void EditEmailChangeTracking();
    void LabelEmailClick();
    void LabelSendToQXClick();
    void FloatAnimationShowHideBackupFinish();
    // Stops the workers and deletes the archive.
    void FormDestroy();
    bool StepRunning() const;

    QWidget* LayoutBackup;
    QWidget* LayoutBackupTop;
    QPushButton* LayoutBackupClose;
    QScrollArea* VertScrollBoxBackup;
    QLabel* LabelEmailCaption;
    QLineEdit* EditEmail;
    QPushButton* LabelEmail;
    QPushButton* LabelSendToQX;
    QWidget* LayoutBackupProgress;
    ActivityIndicator* AniIndicator1;
    QProgressBar* ProgressBarEmail;
    FloatAnimation* FloatAnimationShowHideBackup;

    SupportArchive* archive;
    SupportMail* mail;
    StorageUpload* upload;

protected:
    void mousePressEvent(class QMouseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    void ShowCover();
    void HideCover();
    void StepEnded();
    void InstallFade(qreal start);
    void Fade(qreal target);

    QGraphicsOpacityEffect* opacity = nullptr;
    // A fade-in that found a step running: pack once it ends.
    bool packWhenIdle = false;
};
