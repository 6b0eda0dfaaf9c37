#include "events/EventForm.h"
#include "events/EventMenu.h"
#include "events/EventScreenWidgets.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Prompts.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/FileForm.h"
#include "widgets/FloatAnimation.h"
#include "widgets/ScreenNavigation.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
constexpr int NominationRowHeight = 45;
constexpr int NominationFadeMs = 200;
constexpr int NominationDropMs = 500;
constexpr int RowShrinkMs = 200;
constexpr int DeletingRole = Qt::UserRole + 1;
constexpr const char* NominationShrinkName = "NominationShrink";
} // namespace

void TEvents::BuildManualNominations()
{
    Shade(LayoutManualNominations, "PanelManualNominations", QStringLiteral("rgba(0, 0, 0, 128)"));
    LayoutSubManualNominations = new QWidget(LayoutManualNominations);
    LayoutSubManualNominations->setObjectName(QStringLiteral("LayoutSubManualNominations"));
    LayoutSubManualNominations->setAttribute(Qt::WA_StyledBackground);
    LayoutSubManualNominations->setStyleSheet(
        QStringLiteral("#LayoutSubManualNominations { background: white; border-radius: 8px; }"));
    LayoutSubManualNominations->setFixedSize(350, 500);
    auto* column = new QVBoxLayout(LayoutSubManualNominations);
    auto* top = new QHBoxLayout;
    QLabel* title
        = Label(LayoutSubManualNominations, "LabelManualNominations", QStringLiteral("Manual Nominations"));
    SetFontSize(title, 16);
    SetTextColour(title, DarkBlue);
    LayoutManualNominationsClose
        = Button(LayoutSubManualNominations, "LayoutManualNominationsClose", QStringLiteral("\u2715"));
    // A finger's size: the round control is 40 across.
    LayoutManualNominationsClose->setFixedSize(40, 40);
    LayoutManualNominationsClose->setStyleSheet(
        QStringLiteral("background: #15639C; color: white; border-radius: 20px; font-weight: bold;"));
    top->addWidget(title, 1);
    top->addWidget(LayoutManualNominationsClose);
    column->addLayout(top);
    ListViewNominations = new QListWidget(LayoutSubManualNominations);
    ListViewNominations->setObjectName(QStringLiteral("ListViewNominations"));
    ListViewNominations->setSelectionMode(QAbstractItemView::NoSelection);
    ListViewNominations->setFocusPolicy(Qt::NoFocus);
    ListViewNominations->setAlternatingRowColors(true);
    TouchScrolling::FollowFinger(ListViewNominations);
    column->addWidget(ListViewNominations, 1);
    connect(LayoutManualNominationsClose, &QPushButton::clicked, this,
        &TEvents::LayoutManualNominationsCloseClick);

    QGraphicsOpacityEffect* opacity = Opacity(LayoutManualNominations);
    FloatAnimationShowHideManualNominations1 = new FloatAnimation(this, NominationFadeMs);
    FloatAnimationShowHideManualNominations1->process
        = [opacity](qreal value) { opacity->setOpacity(value); };
    auto* drop = new FloatAnimation(this, NominationDropMs, QEasingCurve::OutBack);
    drop->setObjectName(QStringLiteral("FloatAnimationDropManualNominations"));
    drop->process = [this](qreal offset) { PlaceCentred(LayoutSubManualNominations, qRound(offset)); };
    new EventHook(
        LayoutManualNominations, QEvent::Resize, [this] { PlaceCentred(LayoutSubManualNominations, 0); });
}

void TEvents::ButtonManualNominationsClick()
{
    ShowManualNominations();
}

void TEvents::ShowManualNominations()
{
    FinishNominationDeletions();
    const RecordList<TQXFile::NominationList> files = QXFile->LoadAllNominations();
    if (files.IsEmpty())
        return;
    ListViewNominations->clear();
    for (const auto& entry : files) {
        auto* item = new QListWidgetItem(ListViewNominations);
        item->setSizeHint(QSize(0, NominationRowHeight));
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(Qt::UserRole, entry.first);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 0, 10, 0);
        QLabel* name = Label(row, "AG", entry.first);
        name->setFixedWidth(210);
        auto* trash = Button(row, "Delete", QString());
        trash->setFlat(true);
        trash->setIcon(QIcon(QPixmap::fromImage(Utilities->Trash)));
        trash->setIconSize(QSize(25, 25));
        // The 25 px picture takes taps over the row's whole height, so a finger needs no second try.
        trash->setFixedSize(50, NominationRowHeight);
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(trash, 0, Qt::AlignVCenter);
        connect(trash, &QPushButton::clicked, this,
            [this, item] { NominationDeleteClick(ListViewNominations->row(item)); });
        ListViewNominations->setItemWidget(item, row);
    }
    LayoutManualNominations->show();
    LayoutManualNominations->raise();
    LayoutManualNominations->setGeometry(rect());
    FormResize();
    FloatAnimationShowHideManualNominations1->finish = nullptr;
    FloatAnimationShowHideManualNominations1->Start(0, 1);
    auto* drop = findChild<FloatAnimation*>(QStringLiteral("FloatAnimationDropManualNominations"));
    drop->Start(LayoutSubManualNominations->height() / 2.0, 0);
}

void TEvents::NominationDeleteClick(int row)
{
    QListWidgetItem* item = ListViewNominations->item(row);
    // A second tap during the shrink finds the row on its way out already.
    if (!item || item->data(DeletingRole).toBool())
        return;
    const QString path = QXFile->GetNominationsFolder() + item->data(Qt::UserRole).toString() + ".dat";
    // A file removed meanwhile leaves its row.
    if (!QFile::exists(path))
        return;
    item->setData(DeletingRole, true);
    auto* shrink = new FloatAnimation(ListViewNominations, RowShrinkMs);
    shrink->setObjectName(QLatin1String(NominationShrinkName));
    shrink->process = [this, item](qreal height) {
        item->setSizeHint(QSize(0, int(height)));
        ListViewNominations->doItemsLayout();
        ListViewNominations->viewport()->update();
    };
    shrink->finish = [this, item, path, shrink] {
        // Runs once: at the end of the shrink, or earlier when the list is closed or rebuilt.
        if (shrink->objectName().isEmpty())
            return;
        shrink->setObjectName(QString());
        delete ListViewNominations->takeItem(ListViewNominations->row(item));
        if (QFile::exists(path) && !QFile::remove(path))
            Prompts::ShowMessage(QStringLiteral("Could not delete ") + path);
        shrink->deleteLater();
    };
    shrink->Start(item->sizeHint().height(), 0);
}

void TEvents::FinishNominationDeletions()
{
    // The rows' items go with the list: a deletion the official tapped is done now, not left to a shrink.
    for (FloatAnimation* shrink :
        ListViewNominations->findChildren<FloatAnimation*>(QLatin1String(NominationShrinkName)))
        if (shrink->finish) {
            shrink->Stop();
            shrink->finish();
        }
}

void TEvents::LayoutManualNominationsCloseClick()
{
    FinishNominationDeletions();
    LayoutMenuPage->ButtonManualNominations->setVisible(QXFile->HasNominations());
    auto* opacity = static_cast<QGraphicsOpacityEffect*>(LayoutManualNominations->graphicsEffect());
    FloatAnimationShowHideManualNominations1->finish = [this, opacity] {
        if (opacity->opacity() < 0.5)
            LayoutManualNominations->hide();
    };
    FloatAnimationShowHideManualNominations1->Start(1, 0);
    auto* drop = findChild<FloatAnimation*>(QStringLiteral("FloatAnimationDropManualNominations"));
    drop->Start(0, LayoutSubManualNominations->height() / 2.0);
}

void TEvents::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEvents::FormActivate()
{
    for (QWidget* form : { ScreenNavigation::Splash(), static_cast<QWidget*>(this) })
        if (form)
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

// A bar left collapsed by an animation cut short comes back; one tick's grace lets a running show finish.
void TEvents::TimerMakeSureSummaryIsVisibleTimer()
{
    if (!isVisible() || !selectionBarShown || (!LayoutSelection->isHidden() && LayoutSelection->height() > 1))
        return;
    if (!selectionBarRecheck) {
        selectionBarRecheck = true;
        return;
    }
    ShowSelectionBar();
}
