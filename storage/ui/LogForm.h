#pragma once
#include "storage/AuditLog.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class WorkerThread;

// The look of one entry of the day strip: its date on a rounded rectangle, light blue when selected.
class TListBoxDateItem : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
public:
    TListBoxDateItem(QListWidget* list, QListWidgetItem* entry, const QString& dateText);

    bool Selected() const { return selected; }
    // Refits the label's text to its width as well.
    void SetSelected(bool value);

    QLabel* label;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected = false;
};

// The audit log: the writing is AuditLog's (no widgets needed); this form is its day viewer, the logged
// changes of one day above a strip of the days that have a log, newest first.
class TQXLog : public QWidget {
    Q_OBJECT
public:
    explicit TQXLog(QWidget* parent = nullptr);
    ~TQXLog() override;

    static bool LogNewResult(const QString& eventType, const QString& membershipNumber, int index,
        const QString& status, const QString& newValue, const QString& bestResult)
    {
        return AuditLog::LogNewResult(eventType, membershipNumber, index, status, newValue, bestResult);
    }
    static bool LogEditResult(const QString& eventType, const QString& membershipNumber, int index,
        const QString& status, const QString& oldValue, const QString& newValue, const QString& bestResult)
    {
        return AuditLog::LogEditResult(
            eventType, membershipNumber, index, status, oldValue, newValue, bestResult);
    }
    static bool LogEditStatus(const QString& eventType, const QString& membershipNumber,
        const QString& oldStatus, const QString& newStatus)
    {
        return AuditLog::LogEditStatus(eventType, membershipNumber, oldStatus, newStatus);
    }
    static bool AppendLine(const QStringList& texts) { return AuditLog::AppendLine(texts); }

    // Fills the list with the day's logged changes, oldest first, and shows the form when it is hidden.
    void ShowDay(const QDateTime& day);

    // A day folder's name read with the fixed "dd-mm-yyyy" pattern, whatever the locale; invalid when the
    // name is not a date.
    static QDate DayOfFolderName(const QString& name);
    // Negative when a's date is later, so the newest day comes first; by text (case ignored) when either
    // is not a "dd/mm/yyyy" date.
    static int ListBoxDatesCompare(const QString& a, const QString& b);

    // The detail line of a ListView item.
    static constexpr int DetailRole = Qt::UserRole + 1;

    QWidget* LayoutTop;
    QPushButton* ButtonBack;
    QListWidget* ListView;
    QWidget* LayoutDates;
    QListWidget* ListBoxDates;
    QLabel* LabelNoLogs;
    QWidget* LayoutLoading;
    QWidget* PanelLoading;
    QProgressBar* AniIndicator;
    std::unique_ptr<WorkerThread> DateThread;

    // Set while the day strip is being built or refreshed: picks are ignored meanwhile.
    bool busy = false;
    QString pendingDate;
    QString pickedDate;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void DateThreadRun(WorkerThread& thread, const QString& userFolder);
    void DateThreadAfterRun();
    void ListBoxDatesChange();
    void ButtonBackClick();
    void AddDateItem();
    void RefreshDateItems();
    void SetLoading(bool loading);
};

extern TQXLog* QXLog;
