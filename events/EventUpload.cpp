/*
 * Runs the events form's uploads, singly or all in turn, and shows their outcome in an overlay. A
 * click on the upload label walks the listed items and uploads those whose own button is shown.
 * ItemUploaded refreshes the counts and the upload area, then either adds the item's records to
 * the running total or shows them at once, depending on uploadAllRunning. BuildEventUpload must
 * come first, since it creates the panel that ShowUploadStatus fills.
 */
#include "events/EventForm.h"
#include "events/ListBoxEvents.h"
#include "model/ui/UtilitiesUi.h"
#include "service/WebForm.h"
#include "service/ui/UploadStatusList.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Turns a left-button release on a label into a click.
class LabelClick : public QObject {
public:
    // The label is the filter's parent, so it deletes the filter and no caller has to keep the
    // pointer.
    LabelClick(QWidget* label, std::function<void()> click)
        : QObject(label)
        , click(std::move(click))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        // A disabled label lets the release through unhandled; a handled one is consumed here.
        if (event->type() == QEvent::MouseButtonRelease && widget->isEnabled()
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            click();
            return true;
        }
        return false;
    }

private:
    std::function<void()> click;
};

QList<TListBoxEvents*> EventItems(QListWidget* list)
{
    QList<TListBoxEvents*> items;
    // Rows without a TListBoxEvents widget are left out, so callers need no null check.
    for (int i = 0; i < list->count(); ++i)
        if (auto* item = qobject_cast<TListBoxEvents*>(list->itemWidget(list->item(i))))
            items.append(item);
    return items;
}
} // namespace

void TEvents::BuildEventUpload()
{
    new LabelClick(ButtonUpload, [this] { ButtonUploadClick(); });
    ButtonUpload->setCursor(Qt::PointingHandCursor);

    LayoutUploadStatus->setAttribute(Qt::WA_StyledBackground);
    LayoutUploadStatus->setStyleSheet(QStringLiteral("#LayoutUploadStatus { background: rgba(0,0,0,204); }"));
    auto* outer = new QVBoxLayout(LayoutUploadStatus);
    outer->setContentsMargins(20, 20, 20, 20);
    uploadStatusPanel = new UploadStatusPanel(LayoutUploadStatus,
        { UploadStatus::Uploaded, UploadStatus::Failed, UploadStatus::NotNominated,
            UploadStatus::AlreadyUploaded });
    outer->addWidget(uploadStatusPanel, 1);
    connect(
        uploadStatusPanel, &UploadStatusPanel::closeClicked, this, &TEvents::LayoutSubUploadStatusCloseClick);
}

void TEvents::FollowWebClient()
{
    // The web client is created after this screen; the first item finds it.
    if (!QXWeb)
        return;
    FollowWebBusy(QXWeb->IsBusy());
}

int TEvents::ListBoxCompare(TListBoxEvents* item1, TListBoxEvents* item2)
{
    // A missing item is compared as a null event.
    return EventItemRules::CompareViewOrder(
        item1 ? item1->Event().get() : nullptr, item2 ? item2->Event().get() : nullptr);
}

bool TEvents::CanUploadItem(TListBoxEvents*)
{
    return true;
}

void TEvents::ButtonUploadClick()
{
    // Stops a second run from starting inside the first, or while the web client is busy.
    if (uploadAllRunning || (QXWeb && QXWeb->IsBusy()))
        return;
    ShowProgress();
    uploadAllRunning = true;
    uploadAllResults = {};
    // The first failed upload ends the run: if the second of three fails, the third is not tried,
    // yet the results gathered so far are still shown.
    for (TListBoxEvents* item : EventItems(ListBox)) {
        if (!item->ButtonUpload.shown)
            continue;
        item->UploadProgress = ProgressLabel();
        const bool uploaded = item->Upload();
        item->UploadProgress = nullptr;
        if (!uploaded)
            break;
    }
    uploadAllRunning = false;
    HideProgress();
    ShowUploadStatus(uploadAllResults);
}

void TEvents::ItemUploaded(TListBoxEvents* item)
{
    // The selected events' counts say how many are uploaded.
    UpdateSelectionBar();
    // Hidden first, then shown again if at least one item still offers its upload button.
    LayoutUpload->hide();
    for (TListBoxEvents* other : EventItems(ListBox))
        if (other->ButtonUpload.shown) {
            LayoutUpload->show();
            break;
        }
    if (uploadAllRunning)
        uploadAllResults.Append(item->LastUpload());
    else
        ShowUploadStatus(item->LastUpload());
}

void TEvents::ShowUploadStatus(const EventUploadRecords& records)
{
    // When Fill returns false the overlay stays as it was.
    if (!uploadStatusPanel->Fill(records.records))
        return;
    // Sized at each showing, so it covers the form's present area.
    LayoutUploadStatus->setGeometry(rect());
    // Shown and hidden without a fade: drawn through an opacity effect, the list inside stays blank on X11.
    LayoutUploadStatus->show();
    LayoutUploadStatus->raise();
}

void TEvents::LayoutSubUploadStatusCloseClick()
{
    LayoutUploadStatus->hide();
}

bool TEvents::UploadStatusShown() const
{
    // Tests the overlay's own hidden flag, so a hidden form does not change the answer.
    return !LayoutUploadStatus->isHidden();
}
