#pragma once
#include "manual/ListBoxManual.h"
#include "manual/ManualScreen.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class ActivityIndicator;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class UploadStatusPanel;

// The manual results screen: one TListBoxManual per competitor typed in, always ending with a blank row,
// placed live against each other, saved into the heat's result files and uploaded on request. The rules
// live in ManualScreen; this class renders them.
class TRaceManual : public QWidget {
    Q_OBJECT
public:
    explicit TRaceManual(QWidget* parent = nullptr);
    ~TRaceManual() override;

    void OpenManual(const std::shared_ptr<t_event_data>& event, const QString& heatText);

    // The rows' events.
    void EditFocused(TListBoxManual* row, QWidget* edit, int field);
    void RowFilled(TListBoxManual* row);
    void RecomputePlaces();
    void NextRow(TListBoxManual* row);
    void FocusRow(TListBoxManual* row);

    // Saves every row into its result file; rows that no file can take are remembered for leaving.
    void SaveResults();
    void UpdateUploadIcon();
    void ButtonUploadClick();
    void ShowUploadStatus(const RecordList<t_record_upload_data>& records);
    void LayoutSubUploadStatusCloseClick();
    void ButtonBackClick();

    // Keyboard bar.
    void ButtonKeyPadLeftClick();
    void ButtonKeyPadRightClick();
    void ButtonKeyPadUpClick();
    void ButtonKeyPadDownClick();
    void KeyboardShown(const QRect& screenBounds);
    void KeyboardHidden();
    void AvoidKeyboard();
    void RestoreKeyboardScroll();

    // State the tests read.
    const QList<TListBoxManual*>& Rows() const { return rows; }
    TListBoxManual* BlankRow() const { return blankRow; }
    TListBoxManual* FocusedRow() const { return focusedRow; }
    int FocusedField() const { return focusedField; }
    bool UploadIconShown() const;
    bool UploadStatusShown() const;
    bool ProgressShown() const;
    bool ProgressSpinning() const;
    QPushButton* BackButton() const { return buttonBack; }
    QPushButton* UploadButton() const { return buttonUpload; }
    QPushButton* KeyPadButton(int index) const { return keyPad[index]; }
    QWidget* KeyBar() const { return layoutKeyPad; }
    int PageScroll() const;
    UploadStatusPanel* UploadStatusOverlay() const { return uploadStatusPanel; }
    QLabel* Title() const { return labelTitle; }

    // Stand-ins for the web client's side of an upload (tests); when unset the web client does it.
    std::function<bool()> reauthenticate;
    std::function<bool(const RecordList<t_record_upload_data>&)> uploadResults;
    std::function<ManualScreen::UploadSources()> uploadSources;
    // The events screen: its manual summary, whether it is shown, and the end of the application.
    std::function<void(const QString& eventName, const QString& heatText,
        const std::vector<std::shared_ptr<TResultManual>>& results)>
        showManualSummary;
    std::function<bool()> eventsScreenVisible;
    std::function<void()> closeApplication;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    QWidget* BuildKeyPad();
    void AppendBlankRow();
    void ClearRows();
    std::vector<ManualRowState*> RowStates() const;
    void ApplyKeys(const ManualScreen::Keys& keys);
    void FinishFocusedEdit();
    void FocusEdit(TListBoxManual* row, int field);
    void PlaceKeyBar();
    void FadeUploadStatus(bool in);
    void MoveKeyBar(qreal bottom);
    void ShowProgress();
    void HideProgress();
    void ReportNotSaved();
    bool Reauthenticate();
    bool PostUpload(const RecordList<t_record_upload_data>& records);

    std::shared_ptr<t_event_data> event;
    QString heatText;
    QList<TListBoxManual*> rows;
    TListBoxManual* blankRow = nullptr;
    QPointer<TListBoxManual> focusedRow;
    QPointer<QWidget> focusedEdit;
    int focusedField = 0;
    QRect keyboardBounds;
    bool keyboardVisible = false;
    bool pageShifted = false;
    bool closingForBack = false;
    bool uploading = false;
    // The upload running was started by Back, not by a tap on the upload image.
    bool uploadByBack = false;
    QStringList notSaved;
    RecordList<t_record_upload_data> uploadRecords;

    QScrollArea* mainScrollBox = nullptr;
    QWidget* layoutPageOffset = nullptr;
    QPushButton* buttonBack = nullptr;
    QPushButton* buttonUpload = nullptr;
    QLabel* labelTitle = nullptr;
    QWidget* listBoxResults = nullptr;
    QVBoxLayout* listLayout = nullptr;
    QWidget* imageBG = nullptr;
    QWidget* layoutKeyPad = nullptr;
    // The bar's bottom edge above the form's bottom: minus its height while it waits below the form.
    qreal keyBarBottom = 0;
    QPointer<QVariantAnimation> keyBarMove;
    std::array<QPushButton*, 5> keyPad {};
    QWidget* layoutProgress = nullptr;
    QLabel* labelProgress = nullptr;
    ActivityIndicator* aniIndicator = nullptr;
    QWidget* layoutUploadStatus = nullptr;
    UploadStatusPanel* uploadStatusPanel = nullptr;
    QPointer<QVariantAnimation> uploadStatusFade;
};

extern TRaceManual* RaceManual;
