// The results screen's placing, saving, uploading and leaving.
#include "model/DataForm.h"
#include "model/Result.h"
#include "model/UtilitiesForm.h"
#include "platform/Animation.h"
#include "platform/Prompts.h"
#include "results/CardList.h"
#include "results/Placing.h"
#include "results/RaceForm.h"
#include "results/TieDialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString DarkBlue = QStringLiteral("#15639C");
} // namespace

std::vector<CardState*> TRace::PlacedRows() const
{
    std::vector<CardState*> rows;
    QList<const TListBoxResults*> taken;
    if (nominatedList)
        for (int i = 0; i < nominatedList->Count(); ++i) {
            TListBoxResults* card = nominatedList->At(i);
            if (nominatedRows.contains(card)) {
                rows.push_back(&card->State());
                taken << card;
            }
        }
    for (TListBoxResults* card : nominatedRows)
        if (!taken.contains(card))
            rows.push_back(&card->State());
    return rows;
}

void TRace::RecomputePlaces()
{
    std::vector<CardState*> denominated;
    for (TListBoxResults* card : denominatedRows)
        denominated.push_back(&card->State());
    const PlacingOutcome outcome
        = Placing::RecomputePlaces(PlacedRows(), denominated, PlacingOptions::FromSettings());
    if (!tieDialog) {
        tieDialog = new TieDialog(this);
        tieDialog->hide();
        // Opening closes the keypad; that computation saves, since the dialog is shown by then.
        tieDialog->beforeOpening = [this] { CloseKeypad(); };
        tieDialog->onConfirmed = [this] { RecomputePlaces(); };
    }
    if (!keypadOpen && outcome.tieNeedsInput && !outcome.tieList.empty()
        && tieDialog->ShowTieDialog(outcome.tieList))
        return;
    UpdateUploadIcon();
    SaveResults();
}

void TRace::SaveResults()
{
    std::vector<CardState*> denominated;
    for (TListBoxResults* card : denominatedRows)
        denominated.push_back(&card->State());
    QString error;
    if (SaveData::SaveResults(PlacedRows(), denominated, QXData->currentSettings.current_date, &error)) {
        saveFailing = false;
        return;
    }
    // Every place computation saves: one message per run of failures, not one per keypad entry.
    if (!saveFailing)
        Prompts::ShowMessage(QStringLiteral("The results could not be saved.\n") + error);
    saveFailing = true;
}

void TRace::DismissTieDialog()
{
    // The dialog's lines point at the cards of this opening.
    delete tieDialog;
    tieDialog = nullptr;
}

void TRace::UpdateUploadIcon()
{
    imageUpload->setVisible(SaveData::UploadIconVisible(PlacedRows()));
}

bool TRace::UploadIconShown() const
{
    return !imageUpload->isHidden();
}

void TRace::ButtonUploadClick()
{
    labelProgress->setText(QStringLiteral("Uploading result data..."));
    layoutSubProgress->hide();
    ShowProgress(labelProgress->text());
    uploadBatch = {};
    if (reauthenticate && reauthenticate()) {
        uploadBatch = SaveData::BuildUploadRecords(PlacedRows(), QXData->currentSettings.current_date);
        if (uploadResults && uploadResults(uploadBatch))
            SaveResults();
    }
    UpdateUploadIcon();
    HideProgress();
    ShowUploadStatus(uploadBatch);
}

void TRace::BuildUploadStatus()
{
    layoutUploadStatus = new QWidget(this);
    layoutUploadStatus->setObjectName(QStringLiteral("LayoutUploadStatus"));
    layoutUploadStatus->setAttribute(Qt::WA_StyledBackground);
    layoutUploadStatus->setStyleSheet(QStringLiteral("#LayoutUploadStatus { background: rgba(0,0,0,128); }"));
    auto* outer = new QVBoxLayout(layoutUploadStatus);
    outer->setContentsMargins(20, 40, 20, 40);
    auto* box = new QWidget(layoutUploadStatus);
    box->setObjectName(QStringLiteral("UploadStatusBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#UploadStatusBox { background: white; border-radius: 10px; } QLabel { color: %1; }")
            .arg(DarkBlue));
    auto* column = new QVBoxLayout(box);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Upload Status"), box);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* close = new QPushButton(QStringLiteral("\u2715"), box);
    close->setObjectName(QStringLiteral("LayoutSubUploadStatusClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 18px; "
                                        "font-weight: bold; }")
                             .arg(DarkBlue));
    connect(close, &QPushButton::clicked, this, &TRace::LayoutSubUploadStatusCloseClick);
    head->addWidget(title, 1);
    head->addWidget(close);
    column->addLayout(head);
    using Picture = QImage TUtilities::*;
    const std::pair<const char*, Picture> legends[] = {
        { "- Successfully Uploaded", &TUtilities::ImageTick },
        { "- Already Uploaded", &TUtilities::ImageBlank },
        { "- Failed to Upload", &TUtilities::ImageCross },
        { "- Not nominated in Brevanta event", &TUtilities::ImagePass },
        { "- Wrong user access privileges", &TUtilities::ImageAccess },
    };
    for (const auto& [text, image] : legends) {
        auto* line = new QHBoxLayout;
        auto* picture = new QLabel(box);
        picture->setFixedSize(24, 24);
        picture->setScaledContents(true);
        if (Utilities)
            picture->setPixmap(QPixmap::fromImage(Utilities->*image));
        auto* label = new QLabel(QLatin1String(text), box);
        label->setWordWrap(true);
        line->addWidget(picture);
        line->addWidget(label, 1);
        column->addLayout(line);
    }
    listViewUploadStatus = new QListWidget(box);
    listViewUploadStatus->setObjectName(QStringLiteral("ListViewUploadStatus"));
    listViewUploadStatus->setFocusPolicy(Qt::NoFocus);
    column->addWidget(listViewUploadStatus, 1);
    outer->addWidget(box, 1);
    layoutUploadStatus->setGraphicsEffect(new QGraphicsOpacityEffect(layoutUploadStatus));
    layoutUploadStatus->hide();
}

void TRace::ShowUploadStatus(const SaveData::UploadBatch& batch)
{
    listViewUploadStatus->clear();
    if (fillUploadStatus)
        fillUploadStatus(listViewUploadStatus, batch);
    if (listViewUploadStatus->count() == 0)
        return;
    layoutUploadStatus->setGeometry(rect());
    layoutUploadStatus->show();
    layoutUploadStatus->raise();
    FadeUploadStatus(true);
}

void TRace::LayoutSubUploadStatusCloseClick()
{
    FadeUploadStatus(false);
}

void TRace::FadeUploadStatus(bool in)
{
    auto* effect = static_cast<QGraphicsOpacityEffect*>(layoutUploadStatus->graphicsEffect());
    const auto finish = [this, effect] {
        if (effect->opacity() < 0.2)
            layoutUploadStatus->hide();
    };
    if (uploadStatusFade)
        uploadStatusFade->stop();
    const qreal target = in ? 1.0 : 0.0;
    const int duration = Animation::Duration(200);
    if (duration <= 0) {
        effect->setOpacity(target);
        finish();
        return;
    }
    if (!uploadStatusFade) {
        uploadStatusFade = new QVariantAnimation(this);
        connect(uploadStatusFade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    }
    uploadStatusFade->disconnect(SIGNAL(finished()));
    connect(uploadStatusFade, &QVariantAnimation::finished, this, finish);
    uploadStatusFade->setDuration(duration);
    uploadStatusFade->setStartValue(effect->opacity());
    uploadStatusFade->setEndValue(target);
    uploadStatusFade->start();
}

bool TRace::UploadStatusShown() const
{
    return !layoutUploadStatus->isHidden();
}

void TRace::ButtonBackClick()
{
    // Leaving keeps what the open keypad already wrote (status, comment), as Cancel does.
    if (keypadOpen) {
        ButtonCancelEditClick();
        // The official answers a tie that closing the keypad found before leaving.
        if (tieDialog && tieDialog->IsOpen())
            return;
    }
    if (QXData->currentSettings.autoUpload && UploadIconShown())
        ButtonUploadClick();
    // A failure here is reported even when editing already reported one: the official is about to leave.
    saveFailing = false;
    SaveResults();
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
