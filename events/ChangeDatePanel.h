#pragma once
#include <QWidget>

class FloatAnimation;
class QCalendarWidget;
class QDateEdit;
class QLabel;
class QPushButton;

// The change of working day: a box over the whole screen with the day, a calendar to pick another and the
// confirmation. The screen's progress cover and the day's change itself are the screen's, asked for through
// the signals.
class ChangeDatePanel : public QWidget {
    Q_OBJECT
public:
    explicit ChangeDatePanel(QWidget* screen);

    void ShowChangeDate();
    void ButtonCancelClick();
    void ButtonConfirmClick();
    void ButtonDateChangeClick();
    void DateEditClosePicker();
    void LayoutChangeDateCenterResize();

    QWidget* LayoutChangeDateCenter = nullptr;
    QLabel* LabelChangeDate = nullptr;
    QPushButton* ButtonDateChange = nullptr;
    QDateEdit* DateEdit = nullptr;
    // Built when the official first opens it: the calendar alone took a third of the screen's construction.
    QCalendarWidget* DatePicker = nullptr;
    QPushButton* LayoutDateCancel = nullptr;
    QPushButton* LayoutDateConfirm = nullptr;
    FloatAnimation* FloatAnimationHideChangeDate = nullptr;

signals:
    // The panel is about to show.
    void AboutToShow();
    // The calendar is about to open, and it has closed.
    void DatePickerOpening();
    void DatePickerClosed();
    // The official confirmed a day other than the working day, within reach.
    void DateChangeConfirmed();

private:
    void BuildDatePicker();
};
