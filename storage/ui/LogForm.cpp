/*
 * Shows one day of the audit log as a list, above a strip of the days that have a log. ShowDay
 * reads the day's file and, when the window is hidden, shows it; that runs FormShow, which starts
 * a search of the user's folder on DateThread. Each day found passes through pendingDate to
 * AddDateItem, and DateThreadAfterRun then marks pickedDate and takes the loading cover away. The
 * busy flag is set while code changes the strip, so that ListBoxDatesChange answers only to the
 * official's own choice.
 */
#include "storage/ui/LogForm.h"

#include "model/DataForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/WorkerThread.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/FileForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

TQXLog* QXLog = nullptr;

namespace {
const QColor darkBlue(0x15, 0x63, 0x9C);
const QColor lightBlue(0xBE, 0xE0, 0xEA);
constexpr int topHeight = 50;
constexpr int datesHeight = 54;
// The same day as a folder name and as a strip entry, 05-03-2024 and 05/03/2024. The code turns
// the first into the second by swapping the separators, so both patterns must keep the same order
// of day, month and year.
const QString folderPattern = QStringLiteral("dd-MM-yyyy");
const QString entryPattern = QStringLiteral("dd/MM/yyyy");

// A log item: its text, and the detail line below it, 10 further right, each wrapped at the view's width so
// that nothing of a long line is cut. No selection highlight.
class LogItemDelegate : public QStyledItemDelegate {
public:
    // The view is the parent, which deletes the delegate, and is also kept for its width, which
    // sizeHint needs.
    explicit LogItemDelegate(QListView* view)
        : QStyledItemDelegate(view)
        , view(view)
    {
    }

    // Places the lines with the same Lay that sizeHint measures with, so the drawn text fits the
    // height the item was given.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const Lines lines = Lay(option.font, option.rect, index);
        painter->setFont(lines.textFont);
        painter->setPen(darkBlue);
        painter->drawText(lines.text, Wrap, index.data(Qt::DisplayRole).toString());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(lines.detail, Wrap, index.data(TQXLog::DetailRole).toString());
        painter->setPen(QColor(0xE0, 0xE0, 0xE0));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    // Lays the item out at the viewport's width in a rectangle of no height, then takes the height
    // from where the detail ends. With both texts 17 high, the text covers rows 4 to 20 and the
    // detail 23 to 39, so the item is 39 + 1 + 4 = 44 high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = view->viewport()->width();
        const Lines lines = Lay(option.font, QRect(0, 0, width, 0), index);
        return { width, lines.detail.bottom() + 1 + Padding };
    }

private:
    static constexpr int Wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    static constexpr int Padding = 4;

    struct Lines {
        QFont textFont;
        QRect text, detail;
    };

    // Where the two lines go in the item's rectangle, each as high as its wrapped text.
    static Lines Lay(const QFont& font, const QRect& item, const QModelIndex& index)
    {
        Lines lines { font, {}, {} };
        lines.textFont.setBold(true);
        const QRect area = item.adjusted(10, Padding, -10, 0);
        const auto wrapped = [](const QFont& f, int width, const QString& text) {
            // The height is far beyond what a text needs, so only the width limits the wrapping;
            // the width is kept at 1 or more for a view narrower than the margins.
            return QFontMetrics(f)
                .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Wrap, text)
                .height();
        };
        lines.text = QRect(area.left(), area.top(), area.width(),
            wrapped(lines.textFont, area.width(), index.data(Qt::DisplayRole).toString()));
        // QRect::bottom is the last row inside the rectangle, so adding 3 leaves two free rows
        // between the texts. The detail is measured 10 narrower because it starts 10 further
        // right.
        lines.detail = QRect(area.left() + 10, lines.text.bottom() + 3, area.width() - 10,
            wrapped(font, area.width() - 10, index.data(TQXLog::DetailRole).toString()));
        return lines;
    }

    QListView* view;
};

// Shared by the label and by AddDateItem, which must measure an entry before its label exists.
QFont DateFont(const QWidget* list)
{
    QFont font = list->font();
    font.setBold(true);
    return font;
}

// Takes the next field off the front of the line, so the order of the calls is the order of the
// fields, and a call whose result is dropped skips one.
QString Field(QByteArray& line)
{
    QByteArray field;
    TQXFile::TakeField(line, field);
    return QString::fromLocal8Bit(field);
}
} // namespace

// Lets the mouse through to the list below, which does the selecting. setItemWidget gives the
// widget to the list, so it goes when its entry is removed.
TListBoxDateItem::TListBoxDateItem(QListWidget* list, QListWidgetItem* entry, const QString& dateText)
    : QWidget(list)
    , label(new QLabel(dateText, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DateFont(list));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label);
    list->setItemWidget(entry, this);
}

void TListBoxDateItem::SetSelected(bool value)
{
    selected = value;
    update();
    UtilitiesUi::FitTextToWidth(label);
}

void TListBoxDateItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(darkBlue, 1));
    painter.setBrush(selected ? lightBlue : QColor(Qt::white));
    // The half pixel puts the one-pixel pen on pixel centres, which keeps the straight edges sharp
    // under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
}

TQXLog::TQXLog(QWidget* parent)
    : QWidget(parent)
    , DateThread(std::make_unique<WorkerThread>())
{
    setObjectName(QStringLiteral("QXLog"));
    // The form's own name means nothing to an official: the window carries the application title.
    setWindowTitle(QStringLiteral("Kelvaro"));
    resize(448, 550);
    setStyleSheet(QStringLiteral(
        "#LayoutTop { background: #15639C; }"
        "#ButtonBack { color: white; background: transparent; border: 1px solid white; border-radius: 5px;"
        "  font-weight: bold; text-align: left; padding: 4px; }"
        "#LayoutDates { background: #F3F3F3; border-top: 1px solid #C0C0C0; }"
        "#ListBoxDates { background: transparent; border: none; }"
        "#ListBoxDates::item, #ListBoxDates::item:selected { background: transparent; border: none; }"
        "#ListView { background: white; border: none; }"
        "#LabelNoLogs { color: #15639C; font-weight: bold; }"
        "#PanelLoading { background: rgba(0, 0, 0, 128); }"));

    LayoutTop = new QWidget(this);
    LayoutTop->setObjectName(QStringLiteral("LayoutTop"));
    LayoutTop->setAttribute(Qt::WA_StyledBackground);
    LayoutTop->setFixedHeight(topHeight);
    ButtonBack = new QPushButton(QStringLiteral("  Back"), LayoutTop);
    ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
    ButtonBack->setFixedWidth(92);
    ButtonBack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* topLayout = new QHBoxLayout(LayoutTop);
    topLayout->setContentsMargins(5, 5, 5, 5);
    topLayout->addWidget(ButtonBack);
    topLayout->addStretch();

    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setItemDelegate(new LogItemDelegate(ListView));
    ListView->setSelectionMode(QAbstractItemView::NoSelection);
    ListView->setFocusPolicy(Qt::NoFocus);
    // Lines wrap at the view's width: a new width lays the items out again.
    ListView->setResizeMode(QListView::Adjust);
    ListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(ListView);

    LayoutDates = new QWidget(this);
    LayoutDates->setObjectName(QStringLiteral("LayoutDates"));
    LayoutDates->setAttribute(Qt::WA_StyledBackground);
    LayoutDates->setFixedHeight(datesHeight);
    ListBoxDates = new QListWidget(LayoutDates);
    ListBoxDates->setObjectName(QStringLiteral("ListBoxDates"));
    ListBoxDates->setFlow(QListView::LeftToRight);
    ListBoxDates->setWrapping(false);
    ListBoxDates->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxDates->setFocusPolicy(Qt::NoFocus);
    TouchScrolling::FollowFinger(ListBoxDates);
    ListBoxDates->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxDates->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LabelNoLogs = new QLabel(QStringLiteral("No Logs Available"), LayoutDates);
    LabelNoLogs->setObjectName(QStringLiteral("LabelNoLogs"));
    LabelNoLogs->setAlignment(Qt::AlignCenter);
    LabelNoLogs->hide();
    auto* datesLayout = new QHBoxLayout(LayoutDates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->addWidget(ListBoxDates);
    datesLayout->addWidget(LabelNoLogs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(LayoutTop);
    layout->addWidget(ListView, 1);
    layout->addWidget(LayoutDates);

    // Kept out of the form's layout so that it can cover everything else; resizeEvent gives it its
    // size.
    LayoutLoading = new QWidget(this);
    LayoutLoading->setObjectName(QStringLiteral("LayoutLoading"));
    PanelLoading = new QWidget(LayoutLoading);
    PanelLoading->setObjectName(QStringLiteral("PanelLoading"));
    PanelLoading->setAttribute(Qt::WA_StyledBackground);
    AniIndicator = new QProgressBar(LayoutLoading);
    AniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    AniIndicator->setTextVisible(false);
    AniIndicator->setFixedSize(120, 12);
    auto* loadingLayout = new QGridLayout(LayoutLoading);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(PanelLoading, 0, 0);
    // Shares the panel's cell and is added after it, so the indicator lies centred on top of the
    // dark panel.
    loadingLayout->addWidget(AniIndicator, 0, 0, Qt::AlignCenter);
    LayoutLoading->raise();
    SetLoading(false);

    connect(ButtonBack, &QPushButton::clicked, this, &TQXLog::ButtonBackClick);
    connect(ListBoxDates, &QListWidget::itemSelectionChanged, this, &TQXLog::ListBoxDatesChange);
    DateThread->setObjectName(QStringLiteral("DateThread"));
    DateThread->OnTerminate([this] { DateThreadAfterRun(); });
}

TQXLog::~TQXLog()
{
    // A search still running must not hand a day to a form that is going away.
    DateThread->RequestStop();
    DateThread->Wait();
}

// Gives an invalid date for a name that is not a real day in the folder pattern, such as
// 31-02-2024; DateThreadRun passes over those folders.
QDate TQXLog::DayOfFolderName(const QString& name)
{
    return QDate::fromString(name, folderPattern);
}

// Puts the newest day first: 05/03/2024 against 04/03/2024 gives -1. If either text is not a date,
// both are compared as text without regard to case.
int TQXLog::ListBoxDatesCompare(const QString& a, const QString& b)
{
    const QDate first = QDate::fromString(a, entryPattern);
    const QDate second = QDate::fromString(b, entryPattern);
    if (!first.isValid() || !second.isValid())
        return a.compare(b, Qt::CaseInsensitive);
    return first > second ? -1 : first < second ? 1 : 0;
}

void TQXLog::SetLoading(bool loading)
{
    // A progress bar whose range is 0 to 0 shows endless movement; the range 0 to 1 stops it.
    AniIndicator->setRange(0, loading ? 0 : 1);
    LayoutLoading->setVisible(loading);
    if (loading)
        LayoutLoading->raise();
}

// Fills the list from the day's file; a missing or unreadable file leaves it empty. On a hidden
// window it also chooses the day to mark and opens the window, while on a visible one pickedDate
// is the caller's to set.
void TQXLog::ShowDay(const QDateTime& day)
{
    const bool hidden = !isVisible();
    SetLoading(true);
    ListView->clear();
    // Cleared first, so that a day without a readable log puts no entry of an earlier day in the
    // strip.
    if (hidden)
        pendingDate.clear();
    const QString path = AuditLog::FileName(day);
    QByteArray buffer;
    if (QFileInfo::exists(path) && TQXFile::ReadFile(path, buffer)) {
        QByteArray line;
        while (!buffer.isEmpty()) {
            TQXFile::TakeLine(buffer, line);
            const auto stamp = AuditLog::ReadTimeStamp(Field(line));
            // A line whose first field is no time stamp is left out, and the reading goes on with
            // the next.
            if (!stamp)
                continue;
            const QString action = Field(line);
            const QString eventType = Field(line);
            const QString number = Field(line);
            QString detail = eventType;
            if (const auto member = QXData->GetMemberByID(number))
                detail += QLatin1Char(' ') + member->ageGroup + member->gender + QStringLiteral(" - ")
                    + number + QStringLiteral(" [") + member->firstname + QLatin1Char(' ') + member->surname
                    + QLatin1Char(']');
            else
                detail += QStringLiteral(" - ") + number;
            if (action == QLatin1String("New Result")) {
                // A new result stands in the third field after the number, so two are dropped
                // first.
                Field(line);
                Field(line);
                detail += QStringLiteral(": ") + Field(line);
            } else if (action == QLatin1String("Edit Result")) {
                Field(line);
                Field(line);
                // Taken in a statement of its own, because C++ does not fix the order in which the
                // operands of + are evaluated, and the old and new values could change places.
                const QString oldValue = Field(line);
                detail += QStringLiteral(": ") + oldValue + QStringLiteral(" -> ") + Field(line);
            } else if (action == QLatin1String("Edit Status")) {
                const QString oldStatus = Field(line);
                detail += QStringLiteral(": ") + oldStatus + QStringLiteral(" -> ") + Field(line);
            }
            // Giving the list as parent appends the item, so the entries stand in the order of the
            // file.
            auto* item = new QListWidgetItem(
                stamp->time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + action,
                ListView);
            item->setData(DetailRole, detail);
        }
        // Set once the file has been read, even if no line of it was listed; FormShow adds this
        // day to the strip before the search begins.
        if (hidden)
            pendingDate = day.date().toString(folderPattern);
    }
    if (hidden) {
        pickedDate = QString(pendingDate).replace(QLatin1Char('-'), QLatin1Char('/'));
        // Leads through showEvent to FormShow, and the loading cover stays until the search ends.
        show();
    } else if (!busy) {
        // While a search is running the cover is left alone, since DateThreadAfterRun removes it.
        SetLoading(false);
    }
}

void TQXLog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored,
    // and must not start the search again.
    if (!event->spontaneous())
        FormShow();
}

void TQXLog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutLoading->setGeometry(rect());
}

void TQXLog::FormShow()
{
    if (DateThread->IsRunning()) {
        // An earlier search ends, its end handler included, before the strip is emptied, so nothing of it
        // lands in the new one.
        DateThread->RequestStop();
        DateThread->Wait();
        QCoreApplication::sendPostedEvents(DateThread.get(), QEvent::MetaCall);
    }
    LabelNoLogs->hide();
    ListBoxDates->show();
    // Set before the strip is emptied, since clearing it can change the selection and so call
    // ListBoxDatesChange.
    busy = true;
    ListBoxDates->clear();
    AddDateItem();
    // Fetched here and copied into the task, so the worker has no need to ask QXFile.
    const QString userFolder = QXFile->GetUserFolder();
    DateThread->Run([this, userFolder](WorkerThread& thread) { DateThreadRun(thread, userFolder); });
}

// Runs on the worker and reaches the form only through Synchronize. The folders come in order of
// their names, where 01-02-2025 stands before 31-01-2025, so AddDateItem has to find the place of
// each day.
void TQXLog::DateThreadRun(WorkerThread& thread, const QString& userFolder)
{
    const QFileInfoList folders
        = QDir(userFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders) {
        if (thread.StopRequested())
            return;
        const QString name = folder.fileName();
        if (!DayOfFolderName(name).isValid()
            || !QFileInfo::exists(folder.filePath() + QStringLiteral("/log.dat")))
            continue;
        // The name is captured by reference, so this relies on Synchronize finishing the call
        // before it returns.
        thread.Synchronize([this, &name] {
            pendingDate = name;
            AddDateItem();
        });
    }
}

void TQXLog::DateThreadAfterRun()
{
    LabelNoLogs->setVisible(ListBoxDates->count() == 0);
    // isHidden tells the label's own state, even while the window itself is not visible, so
    // exactly one of the strip and the label is shown.
    ListBoxDates->setVisible(LabelNoLogs->isHidden());
    // Marking the entries changes the selection, so this comes before busy is cleared; otherwise
    // the day would be read again.
    RefreshDateItems();
    busy = false;
    SetLoading(false);
}

// Inserts pendingDate into the strip, newest first, and does nothing when it is empty or already
// there, as when the search finds the day that ShowDay put in.
void TQXLog::AddDateItem()
{
    if (pendingDate.isEmpty())
        return;
    const QString text = QString(pendingDate).replace(QLatin1Char('-'), QLatin1Char('/'));
    // Stops at the first older day. With 05/03/2024 and 01/03/2024 in the strip, 03/03/2024 passes
    // the first, stops at the second and goes in at row 1. As the strip is sorted, an equal entry
    // is met before an older one.
    int row = 0;
    for (; row < ListBoxDates->count(); ++row) {
        const QString other = ListBoxDates->item(row)->text();
        if (other == text)
            return;
        if (ListBoxDatesCompare(text, other) < 0)
            break;
    }
    auto* entry = new QListWidgetItem(text);
    // The item's own text is drawn by its date item; this one only orders and sizes the entry.
    entry->setForeground(Qt::transparent);
    ListBoxDates->insertItem(row, entry);
    const QFontMetrics metrics(DateFont(ListBoxDates));
    for (int i = 0; i < ListBoxDates->count(); ++i) {
        QListWidgetItem* item = ListBoxDates->item(i);
        // The 15 covers the date item's margins of 5 on either side and leaves 5 to spare.
        item->setSizeHint(QSize(metrics.horizontalAdvance(item->text()) + 15, datesHeight - 6));
    }
}

// Selects the entry whose text is pickedDate and brings each date item into line with it. Callers
// keep busy set meanwhile, because each change of selection signals ListBoxDatesChange.
void TQXLog::RefreshDateItems()
{
    ListBoxDates->clearSelection();
    for (int i = 0; i < ListBoxDates->count(); ++i) {
        QListWidgetItem* entry = ListBoxDates->item(i);
        entry->setSelected(entry->text() == pickedDate);
        auto* dateItem = qobject_cast<TListBoxDateItem*>(ListBoxDates->itemWidget(entry));
        // Entries from AddDateItem have no widget yet; those that already have one keep it.
        if (!dateItem)
            dateItem = new TListBoxDateItem(ListBoxDates, entry, entry->text());
        dateItem->SetSelected(entry->isSelected());
    }
}

// Shows the day chosen in the strip. A choice made while busy is set is ignored, and the refresh
// at the end of the search puts the mark back on pickedDate.
void TQXLog::ListBoxDatesChange()
{
    if (busy)
        return;
    const QList<QListWidgetItem*> selected = ListBoxDates->selectedItems();
    if (selected.isEmpty())
        return;
    const QDate day = QDate::fromString(selected.first()->text(), entryPattern);
    if (!day.isValid())
        return;
    // Set before the refresh, which selects by this text and would otherwise go back to the former
    // day.
    pickedDate = selected.first()->text();
    ShowDay(QDateTime(day, QTime(0, 0)));
    busy = true;
    RefreshDateItems();
    busy = false;
    SetLoading(false);
}

void TQXLog::ButtonBackClick()
{
    close();
}
