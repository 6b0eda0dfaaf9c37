// The results screen's placing, saving, uploading and leaving.
#include "model/DataForm.h"
#include "model/Result.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "results/CardList.h"
#include "results/HeightsBar.h"
#include "results/Placing.h"
#include "results/RaceForm.h"
#include "results/TieDialog.h"
#include "service/WebForm.h"
#include "service/ui/UploadStatusList.h"
#include "storage/AuditLog.h"
#include "storage/SaveReport.h"
#include "widgets/Animate.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

std::vector<CardState*> TRace::PlacedRows() const
{
    std::vector<CardState*> rows;
    rows.reserve(static_cast<std::size_t>(nominatedRows.size()));
    QSet<const TListBoxResults*> nominated(nominatedRows.cbegin(), nominatedRows.cend());
    if (nominatedList)
        for (int i = 0; i < nominatedList->Count(); ++i) {
            TListBoxResults* card = nominatedList->At(i);
            if (nominated.remove(card))
                rows.push_back(&card->State());
        }
    for (TListBoxResults* card : nominatedRows)
        if (nominated.contains(card))
            rows.push_back(&card->State());
    return rows;
}

std::vector<CardState*> TRace::DenominatedStates() const
{
    std::vector<CardState*> rows;
    rows.reserve(static_cast<std::size_t>(denominatedRows.size()));
    for (TListBoxResults* card : denominatedRows)
        rows.push_back(&card->State());
    return rows;
}

void TRace::RecomputePlaces()
{
    if (!PlaceRows())
        return;
    SaveResults();
    // A new place may move the row when the list is ordered by place.
    SortNominatedList();
}

bool TRace::PlaceRows()
{
    const std::vector<CardState*> denominated = DenominatedStates();
    const PlacingOutcome outcome
        = Placing::RecomputePlaces(PlacedRows(), denominated, PlacingOptions::FromSettings());
    if (outcome.isHJ && hjAttemptMode && heightsConsistent && !heightsBar->Shown())
        heightsBar->GrowIn();
    if (!keypadOpen && outcome.tieNeedsInput && !outcome.tieList.empty()) {
        // Made at the first tie that asks, not in every opening's placing.
        if (!tieDialog) {
            tieDialog = new TieDialog(this);
            tieDialog->hide();
            // Opening closes the keypad; that computation saves, since the dialog is shown by then.
            tieDialog->beforeOpening = [this] { CloseKeypad(); };
            tieDialog->onConfirmed = [this] { RecomputePlaces(); };
        }
        if (tieDialog->ShowTieDialog(outcome.tieList))
            return false;
    }
    if (outcome.isHJ)
        UpdateHeightCounts();
    UpdateUploadIcon();
    return true;
}

SaveData::StoredResultsOf TRace::KeptStoredResults(
    const std::vector<CardState*>& placed, const std::vector<CardState*>& denominated)
{
    // The rows only grow while the screen builds; until they change, the stored results a save keeps are
    // those the last save kept.
    const qsizetype rowCount = nominatedRows.size() + denominatedRows.size();
    if (rowCount != keptRowCount) {
        keptCache.clear();
        keptRowCount = rowCount;
    }
    return [this, &placed, &denominated](
               const SaveGroup& group) -> std::optional<std::vector<std::shared_ptr<t_result>>> {
        const QString key = StoredKey(group.eventType, group.heattype, group.ageGroup, group.gender);
        if (const auto kept = keptCache.constFind(key); kept != keptCache.constEnd())
            return *kept;
        const auto found = storedCache.constFind(key);
        if (found == storedCache.constEnd())
            return std::nullopt;
        std::vector<CardState*> rows = placed;
        rows.insert(rows.end(), denominated.begin(), denominated.end());
        return *keptCache.insert(key,
            SaveData::WithoutRows(
                group, std::vector<std::shared_ptr<t_result>>(found->cbegin(), found->cend()), rows));
    };
}

std::vector<const t_event_result_guids*> TRace::EntrantEntries() const
{
    std::vector<const t_event_result_guids*> entries;
    entries.reserve(entrants.size());
    for (const auto& entrant : entrants)
        if (entrant)
            entries.push_back(entrant.get());
    return entries;
}

void TRace::SaveResults()
{
    if (saveHeld && !leaving) {
        saveDue = true;
        return;
    }
    const std::vector<CardState*> denominated = DenominatedStates();
    QString error;
    const std::vector<CardState*> placed = PlacedRows();
    std::vector<const t_event_result_guids*> changedEntries;
    if (entriesChecked)
        changedEntries = EntrantEntries();
    if (SaveData::SaveResults(placed, denominated, QXData->currentSettings.current_date, &error,
            KeptStoredResults(placed, denominated), entriesChecked ? &changedEntries : nullptr)) {
        saveFailing = false;
        entriesChecked = true;
        // Room again: the audit lines of the changes made meanwhile follow the results.
        AuditLog::WritePending();
        return;
    }
    // Every place computation saves: one message per run of failures, not one per keypad entry.
    if (!saveFailing) {
        // A full disk passes once there is room; a folder in the way or a file kept unread stays until
        // somebody mends it.
        QString next;
        if (!leaving)
            next = SaveReport::DiskFull(error)
                ? QStringLiteral("The results stay on this screen and are saved at your next change.")
                : QStringLiteral(
                    "The results stay on this screen and are saved at your next change once this "
                    "is put right.");
        QString text = SaveReport::FailureText(QStringLiteral("The results could not be saved"), error, next);
        // The change that could not be saved could not be logged either: one fault, one message.
        if (const auto audit = AuditLog::TakeUntoldFailure())
            text += QStringLiteral("\n\nThe audit log could not be written either. ") + AuditLog::KeptText()
                + QLatin1Char('\n') + SaveReport::InDataFolder(*audit);
        Prompts::ShowMessage(text);
    }
    saveFailing = true;
}

void TRace::PrepareSave()
{
    const std::vector<CardState*> denominated = DenominatedStates();
    const std::vector<CardState*> placed = PlacedRows();
    SaveData::PrepareResults(placed, denominated, KeptStoredResults(placed, denominated));
}

void TRace::ForgetReplacedLines()
{
    SaveData::ForgetFormattedLines(PlacedRows(), DenominatedStates());
}

void TRace::CheckDayEntries()
{
    // Only while the list is known to have matched its file since the opening's load of it; the save that
    // follows then checks the entrants again, without looking for them among the day's entries.
    if (entriesChecked && QXFile)
        QXFile->DayEntriesHeld(QXData->currentSettings.current_date, EntrantEntries());
}

void TRace::DismissTieDialog()
{
    // The dialog's lines point at the cards of this opening.
    delete tieDialog;
    tieDialog = nullptr;
}

void TRace::ResultMarked(CardState&)
{
    UpdateUploadIcon();
    SaveResults();
}

void TRace::UpdateUploadIcon()
{
    const bool shown = SaveData::UploadIconVisible(PlacedRows());
    if (shown == imageUpload->isHidden()) {
        imageUpload->setVisible(shown);
        // The other images make room for it, or take back what it leaves.
        LayoutToolbar();
    }
}

bool TRace::UploadIconShown() const
{
    return !imageUpload->isHidden();
}

void TRace::ButtonUploadClick()
{
    if (uploading || (QXWeb && QXWeb->IsBusy()))
        return;
    uploading = true;
    labelProgress->setText(QStringLiteral("Uploading result data..."));
    layoutSubProgress->hide();
    // At once: the upload holds the screen from the first moment.
    ShowProgress(labelProgress->text(), false);
    uploadBatch = {};
    // A rejected silent sign-in uploads nothing and says nothing; the upload image stays.
    if (Reauthenticate()) {
        uploadBatch = SaveData::BuildUploadRecords(PlacedRows(), QXData->currentSettings.current_date);
        if (PostUpload(uploadBatch))
            SaveResults();
        RepaintRows();
    }
    uploading = false;
    UpdateUploadIcon();
    HideProgress();
    ShowUploadStatus(uploadBatch);
}

bool TRace::Reauthenticate()
{
    if (reauthenticate)
        return reauthenticate();
    return QXWeb && QXWeb->Reauthenticate();
}

bool TRace::PostUpload(SaveData::UploadBatch& batch)
{
    if (uploadResults)
        return uploadResults(batch);
    if (!QXWeb)
        return false;
    // Left out by the builder, but sent along: the upload leaves them out of the body and shows them failed.
    for (const auto& record : batch.failed)
        batch.records.Add(QString::number(batch.records.Count()), record);
    FittedProgress progress(labelProgress, progressBar);
    QXWeb->progress = &progress;
    const bool uploaded = QXWeb->UploadResults(
        batch.records, batch.highJump, uploadByBack ? UploadStart::ByProgram : UploadStart::ByOfficial);
    QXWeb->progress = nullptr;
    return uploaded;
}

void TRace::BuildUploadStatus()
{
    layoutUploadStatus = new QWidget(this);
    layoutUploadStatus->setObjectName(QStringLiteral("LayoutUploadStatus"));
    layoutUploadStatus->setAttribute(Qt::WA_StyledBackground);
    layoutUploadStatus->setStyleSheet(QStringLiteral("#LayoutUploadStatus { background: rgba(0,0,0,204); }"));
    auto* outer = new QVBoxLayout(layoutUploadStatus);
    outer->setContentsMargins(20, 40, 20, 40);
    uploadStatusPanel = new UploadStatusPanel(layoutUploadStatus);
    connect(
        uploadStatusPanel, &UploadStatusPanel::closeClicked, this, &TRace::LayoutSubUploadStatusCloseClick);
    outer->addWidget(uploadStatusPanel, 1);
    auto* shadow = new QGraphicsDropShadowEffect(uploadStatusPanel);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 160));
    uploadStatusPanel->setGraphicsEffect(shadow);
    layoutUploadStatus->hide();
}

QListWidget* TRace::UploadStatusList() const
{
    return uploadStatusPanel->List();
}

void TRace::ShowUploadStatus(const SaveData::UploadBatch& batch)
{
    QListWidget* list = uploadStatusPanel->List();
    list->clear();
    if (fillUploadStatus)
        fillUploadStatus(list, batch);
    else
        uploadStatusPanel->Fill(batch.records);
    if (list->count() == 0)
        return;
    layoutUploadStatus->setGeometry(rect());
    Animate::Fade(layoutUploadStatus, true, 200);
}

void TRace::LayoutSubUploadStatusCloseClick()
{
    Animate::Fade(layoutUploadStatus, false, 200);
}

bool TRace::UploadStatusShown() const
{
    return !layoutUploadStatus->isHidden();
}

void TRace::ButtonBackClick()
{
    if (uploading)
        return;
    // Leaving keeps what the open keypad already wrote (status, comment), as Cancel does.
    if (keypadOpen) {
        ButtonCancelEditClick();
        // The official answers a tie that closing the keypad found before leaving.
        if (tieDialog && tieDialog->IsOpen())
            return;
    }
    if (QXData->currentSettings.autoUpload && UploadIconShown()) {
        uploadByBack = true;
        ButtonUploadClick();
        uploadByBack = false;
    }
    // A failure here is reported even when editing already reported one: the official is about to leave.
    saveFailing = false;
    leaving = true;
    SaveResults();
    leaving = false;
    closingByBack = true;
    if (openedForEvents) {
        if (showEventsSummary)
            showEventsSummary(eventGuids, false);
    } else {
        RecordList<t_result> results;
        for (CardState* row : PlacedRows())
            if (row->result->nominated)
                // The cards go with the screen; the summary keeps copies.
                results.Add(row->result->ToString(), std::make_shared<t_result>(*row->result));
        if (showResultsSummary)
            showResultsSummary(results);
    }
    close();
}
