/*
 * Lays a panel over an events screen in which the official picks another working day. The hidden
 * DateEdit holds the pending date from opening to confirmation: showing the panel loads the
 * current date into it, a click in the calendar replaces it, and the label copies its text.
 * Confirm checks the date, starts the fade-out and emits DateChangeConfirmed if the day differs;
 * the current date in the settings is left for the receiver to change. The fades in and out drive
 * one shared opacity effect, so one is stopped before the other starts.
 */
#include "events/ChangeDatePanel.h"

#include "events/EventScreenWidgets.h"
#include "events/EventsStartup.h"
#include "model/DataForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "widgets/FloatAnimation.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
constexpr int ChangeDateShowMs = 500;
constexpr int ChangeDateHideMs = 300;
constexpr int CentreWidth = 415;
constexpr int CentreHeight = 157;
// Kept free on each side of the box: a panel 360 wide gives a box of 340, and from 435 upwards the
// box has its full 415.
constexpr int CentreMargin = 10;
// With this cell the calendar is at least 7 x 44 = 308 wide and 8 x 44 = 352 high.
constexpr int CalendarCell = 44;
} // namespace

// Builds everything but the calendar, which waits for its first use.
ChangeDatePanel::ChangeDatePanel(QWidget* screen)
    : QWidget(screen)
{
    setObjectName(QStringLiteral("LayoutChangeDate"));
    // Without an explicit hide, Qt would show this child together with its screen.
    hide();
    Shade(this, "PanelChangeDate", QStringLiteral("rgba(190, 224, 234, 242)"));
    LayoutChangeDateCenter = new QWidget(this);
    LayoutChangeDateCenter->setObjectName(QStringLiteral("LayoutChangeDateCenter"));
    LayoutChangeDateCenter->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the white background to the box itself, while the QPushButton rules
    // reach the buttons inside it.
    LayoutChangeDateCenter->setStyleSheet(QStringLiteral(
        "#LayoutChangeDateCenter { background: white; border-radius: 8px; } QPushButton { border: none; "
        "color: #15639C; } QPushButton:disabled { color: #C0C0C0; }"));
    LayoutChangeDateCenter->resize(CentreWidth, CentreHeight);
    auto* column = new QVBoxLayout(LayoutChangeDateCenter);
    auto* dateRow = new QHBoxLayout;
    LabelChangeDate = Label(LayoutChangeDateCenter, "LabelChangeDate");
    LabelChangeDate->setAlignment(Qt::AlignCenter);
    // An explicit minimum overrides the one Qt derives from the text, so a long date cannot keep
    // the row from narrowing.
    LabelChangeDate->setMinimumWidth(1);
    SetTextColour(LabelChangeDate, DarkBlue);
    ButtonDateChange = Button(LayoutChangeDateCenter, "ButtonDateChange", QStringLiteral("\u25BE"));
    ButtonDateChange->setFixedSize(44, 44);
    dateRow->addWidget(LabelChangeDate, 1);
    dateRow->addWidget(ButtonDateChange);
    column->addLayout(dateRow, 1);
    // Stays hidden and outside the layout: it stores the picked date and turns it into the
    // system's short format for the label.
    DateEdit = new QDateEdit(LayoutChangeDateCenter);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    DateEdit->hide();
    auto* buttons = new QHBoxLayout;
    LayoutDateCancel = Button(LayoutChangeDateCenter, "LayoutDateCancel", QStringLiteral("\u2715 Cancel"));
    LayoutDateConfirm = Button(LayoutChangeDateCenter, "LayoutDateConfirm", QStringLiteral("\u2713 Confirm"));
    for (QPushButton* button : { LayoutDateCancel, LayoutDateConfirm }) {
        button->setMinimumHeight(44);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(LayoutDateCancel, &QPushButton::clicked, this, &ChangeDatePanel::ButtonCancelClick);
    connect(LayoutDateConfirm, &QPushButton::clicked, this, &ChangeDatePanel::ButtonConfirmClick);
    connect(ButtonDateChange, &QPushButton::clicked, this, &ChangeDatePanel::ButtonDateChangeClick);
    // A tap on the date opens the calendar just as the arrow button does.
    new EventHook(LabelChangeDate, QEvent::MouseButtonRelease, [this] { ButtonDateChangeClick(); });
    new EventHook(LayoutChangeDateCenter, QEvent::Resize, [this] { LayoutChangeDateCenterResize(); });

    QGraphicsOpacityEffect* opacity = Opacity(this);
    FloatAnimationHideChangeDate = new FloatAnimation(this, ChangeDateHideMs);
    FloatAnimationHideChangeDate->process = [opacity](qreal value) { opacity->setOpacity(value); };
    // The panel stays visible through the fade and is hidden only at its end.
    FloatAnimationHideChangeDate->finish = [this] { hide(); };
    auto* show = new FloatAnimation(this, ChangeDateShowMs);
    show->setObjectName(QStringLiteral("FloatAnimationShowChangeDate"));
    show->process = [opacity](qreal value) { opacity->setOpacity(value); };
    // OutBack runs past its end value, so the offset dips below 0 before the box settles in the
    // centre.
    auto* drop = new FloatAnimation(this, ChangeDateShowMs, QEasingCurve::OutBack);
    drop->setObjectName(QStringLiteral("FloatAnimationDropChangeDate"));
    drop->process = [this](qreal offset) { PlaceCentred(LayoutChangeDateCenter, qRound(offset)); };
    new EventHook(this, QEvent::Resize, [this] {
        // The box stands inside a phone's narrow window with a margin each side, as a message box does.
        LayoutChangeDateCenter->resize(qMin(CentreWidth, width() - 2 * CentreMargin), CentreHeight);
        PlaceCentred(LayoutChangeDateCenter, 0);
    });
}

// Starts again from the current date each time, so a pick that was cancelled earlier is forgotten.
void ChangeDatePanel::ShowChangeDate()
{
    // Emitted before the date is read, so a directly connected slot can still change it.
    emit AboutToShow();
    DateEdit->setDate(QXData->currentSettings.current_date.date());
    LabelChangeDate->setText(DateEdit->text());
    // Back to the full size before fitting, so that a size left by an earlier, longer text is not
    // the starting point. The other fits in this class do the same.
    SetFontSize(LabelChangeDate, 24);
    UtilitiesUi::FitText(LabelChangeDate, true, true);
    // Stopped before show(), or a fade-out still running could go on to hide the reopened panel.
    FloatAnimationHideChangeDate->Stop();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Both animations are found by the object names set in the constructor; the results are used
    // unchecked, so the names must match.
    findChild<FloatAnimation*>(QStringLiteral("FloatAnimationShowChangeDate"))->Start(0, 1);
    findChild<FloatAnimation*>(QStringLiteral("FloatAnimationDropChangeDate"))
        ->Start(2 * parentWidget()->height(), 0);
}

// Also closes the panel for Confirm. It emits nothing and leaves the pending date in DateEdit.
void ChangeDatePanel::ButtonCancelClick()
{
    // A second press during the fade would start it again from full opacity.
    if (FloatAnimationHideChangeDate->IsRunning())
        return;
    findChild<FloatAnimation*>(QStringLiteral("FloatAnimationShowChangeDate"))->Stop();
    FloatAnimationHideChangeDate->Start(1, 0);
}

void ChangeDatePanel::ButtonConfirmClick()
{
    const QDateTime picked(DateEdit->date(), QTime(0, 0));
    // A super user skips the age check. For others a refused date leaves the panel open, so that
    // another can be picked.
    if (!QXData->IsSuperUser() && WorkingDay::IsTooOld(picked, Clock::Now())) {
        Prompts::ShowMessage(QStringLiteral("You do not have permission to enter results for this date. "
                                            "Results can be entered for the last seven days: today and the "
                                            "six days before it."));
        return;
    }
    // Closes before the days are compared, so confirming the unchanged day simply shuts the panel.
    ButtonCancelClick();
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Compared as day texts because the current date may carry a time: midnight and 14:30 on
    // 2026-12-16 both give 2026-12-16.
    if (picked.toString(day) == QXData->currentSettings.current_date.toString(day))
        return;
    emit DateChangeConfirmed();
}

// Our own calendar popup in place of a platform date picker; its closing is the picker's closing.
void ChangeDatePanel::BuildDatePicker()
{
    // A Qt popup also closes on a press outside it, so it can go away without a pick.
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("DatePickerPopup"));
    auto* popupColumn = new QVBoxLayout(popup);
    popupColumn->setContentsMargins(0, 0, 0, 0);
    DatePicker = new QCalendarWidget(popup);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Seven columns and seven rows (the day names and six weeks) of finger-sized cells, under a bar of
    // finger-sized month buttons.
    DatePicker->setMinimumSize(7 * CalendarCell, 8 * CalendarCell);
    // The month buttons are the calendar's own inner widgets, reachable only by searching its
    // children by type.
    for (QWidget* part : DatePicker->findChildren<QToolButton*>())
        part->setMinimumSize(CalendarCell, CalendarCell);
    if (auto* year = DatePicker->findChild<QSpinBox*>())
        year->setMinimumHeight(CalendarCell);
    popupColumn->addWidget(DatePicker);
    // The date is stored before closing, since closing fires the Hide hook, which copies
    // DateEdit's text to the label.
    connect(DatePicker, &QCalendarWidget::clicked, this, [this, popup](QDate date) {
        DateEdit->setDate(date);
        popup->close();
    });
    // Hooked to hiding and not to the click, so a dismissal without a pick is reported too.
    new EventHook(popup, QEvent::Hide, [this] { DateEditClosePicker(); });
}

void ChangeDatePanel::ButtonDateChangeClick()
{
    emit DatePickerOpening();
    // Built once, then reused for later openings.
    if (!DatePicker)
        BuildDatePicker();
    auto* popup = DatePicker->window();
    // Opens on the pending date, which may differ from the current working day.
    DatePicker->setSelectedDate(DateEdit->date());
    popup->adjustSize();
    // The popup is a window of its own and is moved in screen coordinates, here to the label's
    // lower left corner.
    const QPoint below = LabelChangeDate->mapToGlobal(QPoint(0, LabelChangeDate->height()));
    popup->move(below);
    popup->show();
}

// Runs after a pick and after a dismissal alike; in the second case the label gets the same text
// again.
void ChangeDatePanel::DateEditClosePicker()
{
    emit DatePickerClosed();
    LabelChangeDate->setText(DateEdit->text());
    SetFontSize(LabelChangeDate, 24);
    UtilitiesUi::FitText(LabelChangeDate, true, true);
    DateEdit->hide();
}

void ChangeDatePanel::LayoutChangeDateCenterResize()
{
    // Half the box less 20 for margins and spacing: 415 gives 187, 340 gives 150. A box under 42
    // wide would give 0 or less, hence the floor of 1 below.
    const int half = LayoutChangeDateCenter->width() / 2 - 20;
    for (QPushButton* button : { LayoutDateCancel, LayoutDateConfirm }) {
        button->setFixedWidth(qMax(1, half));
        SetFontSize(button, 16);
        UtilitiesUi::FitText(button, true, true);
    }
    // The label's width changes with the box as well, so its text is fitted anew.
    SetFontSize(LabelChangeDate, 24);
    UtilitiesUi::FitText(LabelChangeDate, true, true);
}
