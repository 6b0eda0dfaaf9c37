/*
 * Builds the summary page, fills it with placed results and moves it over the events page and
 * back. Results of events, result records and manual rows are all turned into SummaryLine values,
 * which FillSummaryList sorts and puts in the list. That has to come before the headers are laid
 * out or the page is shown, because both depend on the row count. The row delegate and the headers
 * take their columns from SummaryColumns::Cell with the same viewport width, which keeps them in
 * line. BuildSummaryPage must run before the rest, as it makes the widgets and animations they
 * use.
 */
#include "events/EventSummary.h"

#include "events/EventForm.h"
#include "events/EventMenu.h"
#include "events/EventScreenWidgets.h"
#include "events/EventSelection.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/SelectButton.h"
#include "manual/ManualScreen.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/FileForm.h"
#include "widgets/FloatAnimation.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Used for the page's and the summary's animation alike, so the two stay edge to edge while they
// slide.
constexpr int SlideMs = 300;
constexpr int PlaceWidth = 40;
// Shared by the ID and the age group columns.
constexpr int NarrowWidth = 45;
const QColor RowText(0x15, 0x63, 0x9C);

// A header cell and its label; both are placed by LayoutSummaryHeaders.
QWidget* HeaderCell(QWidget* headers, const char* name, QLabel*& label, const char* labelName)
{
    auto* cell = new QWidget(headers);
    cell->setObjectName(QLatin1String(name));
    // The label is a sibling of its cell, not a child: it is placed in the header bar's
    // coordinates and, made later, lies above the cell.
    label = new QLabel(headers);
    label->setObjectName(QLatin1String(labelName));
    return cell;
}

// A cell at 300, 80 wide, with a shift of 5 and a label narrower by 5 puts the label at 305, 75
// wide, so both end at 380.
void PlaceHeader(QWidget* cell, QLabel* label, int left, int width, int labelShift, int labelNarrower)
{
    cell->setGeometry(left, 0, width, cell->parentWidget()->height());
    label->setGeometry(left + labelShift, 0, qMax(1, width - labelNarrower), cell->height());
}
} // namespace

// The result column hangs on the right edge, the place, ID and age group columns on the left, and
// the member column takes what is left between them. The top is 0 because the caller moves the
// cell to its row.
QRect SummaryColumns::Cell(Column column, int width)
{
    const int resultLeft = width - RightMargin - ResultWidth;
    switch (column) {
    case Place:
        return { Padding, 0, PlaceWidth, RowHeight };
    case ID:
        return { Padding + IDLeft, 0, NarrowWidth, RowHeight };
    case AG:
        return { Padding + AGLeft, 0, NarrowWidth, RowHeight };
    case Member:
        // A very narrow view would make the width zero or negative, so at least one pixel is kept.
        return { Padding + MemberLeft, 0, qMax(1, resultLeft - Padding - MemberLeft), RowHeight };
    case Result:
    // Count is the loop limit in paint and no column of its own; here it shares the result's cell.
    case Count:
        break;
    }
    return { resultLeft, 0, ResultWidth, RowHeight };
}

void SummaryRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's background, alternating as the list's rows do.
    QStyledItemDelegate::paint(painter, option, index);
    // LayoutSummaryHeaders measures the same viewport, so text and headers agree. Without a view
    // the row's own width is used.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    // Kept across fills, as places and age groups come again, up to some eight hundred rows' texts.
    if (width != fittedWidth || fitted.size() > 4096) {
        // The fonts were fitted to the old width's cells, so none of the kept layouts holds for a
        // new one.
        fitted.clear();
        fittedWidth = width;
    }
    painter->save();
    painter->setPen(RowText);
    for (int c = 0; c < SummaryColumns::Count; ++c) {
        const auto column = SummaryColumns::Column(c);
        const QString text = index.data(SummaryColumns::Role(column)).toString();
        if (text.isEmpty())
            continue;
        const QRect cell = SummaryColumns::Cell(column, width).translated(option.rect.topLeft());
        // The column is part of the key because the same text can need another font elsewhere: the
        // place is bold and the cells differ in width.
        const QPair<int, QString> key(c, text);
        auto found = fitted.find(key);
        if (found == fitted.end()) {
            QFont font = option.font;
            font.setBold(column == SummaryColumns::Place);
            font = UtilitiesUi::ListItemFont(font, text, cell.width());
            // Laid out once: a slide of the summary draws its rows again every frame.
            QStaticText laidOut(text);
            // Otherwise Qt would guess the format, and a name that looks like markup would be
            // drawn as rich text.
            laidOut.setTextFormat(Qt::PlainText);
            // Prepared with the very font set on the painter below; with another one Qt would lay
            // the text out again when drawing.
            laidOut.prepare(QTransform(), font);
            found = fitted.insert(key, { font, laidOut });
        }
        painter->setFont(found->font);
        // Text that is still too wide is cut at its cell and doesn't run into the next column.
        painter->setClipRect(cell);
        const QSizeF size = found->text.size();
        // Results end at the cell's right edge, the other columns start at the left. The edge is x
        // plus width, as QRect::right() is one pixel less.
        const qreal left
            = column == SummaryColumns::Result ? cell.x() + cell.width() - size.width() : cell.x();
        // Set on a whole pixel, as drawText centres a line.
        const qreal top = cell.y() + std::round((cell.height() - size.height()) / 2);
        painter->drawStaticText(QPointF(left, top), found->text);
    }
    // Takes back the pen, font and clip, since the view paints its next rows with the same
    // painter.
    painter->restore();
}

// LayoutSummary, LayoutPage and Image must exist already: the first is filled here, the second
// gets its slide, and the third lends its icon to the race button.
void TEvents::BuildSummaryPage()
{
    LayoutSummary->setAttribute(Qt::WA_StyledBackground);
    LayoutSummary->setStyleSheet(QStringLiteral(
        "#LayoutSummary { background: #15639C; }"
        "QLabel#LabelSummary, QLabel#LabelSubSummary { color: white; }"
        "#SummaryHeaders { background: #BEE0EA; }"
        "QPushButton#ButtonBack { color: white; background: transparent; border: none; font-size: 16px; }"
        "QPushButton#ImageSummaryRace { background: transparent; border: none; }"));
    auto* page = new QVBoxLayout(LayoutSummary);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    LayoutBack = new QWidget(LayoutSummary);
    LayoutBack->setObjectName(QStringLiteral("LayoutBack"));
    LayoutBack->setFixedHeight(48);
    auto* back = new QHBoxLayout(LayoutBack);
    back->setContentsMargins(8, 0, 8, 0);
    ButtonBack = new QPushButton(QStringLiteral("Back"), LayoutBack);
    ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
    ButtonBack->setFocusPolicy(Qt::NoFocus);
    ButtonBack->setMinimumSize(64, 44);
    ImageSummaryRace = new QPushButton(LayoutBack);
    ImageSummaryRace->setObjectName(QStringLiteral("ImageSummaryRace"));
    ImageSummaryRace->setFocusPolicy(Qt::NoFocus);
    ImageSummaryRace->setIcon(Image->icon());
    ImageSummaryRace->setIconSize(QSize(30, 30));
    ImageSummaryRace->setFixedSize(44, 44);
    back->addWidget(ButtonBack);
    back->addStretch(1);
    back->addWidget(ImageSummaryRace);
    connect(ButtonBack, &QPushButton::clicked, this, &TEvents::ButtonBackClick);
    connect(ImageSummaryRace, &QPushButton::clicked, this, &TEvents::ImageSummaryRaceClick);
    page->addWidget(LayoutBack);

    auto* labels = new QWidget(LayoutSummary);
    labels->setObjectName(QStringLiteral("LayoutSummaryLabels"));
    auto* column = new QVBoxLayout(labels);
    column->setContentsMargins(10, 2, 10, 6);
    column->setSpacing(0);
    LabelSummary = new QLabel(labels);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSubSummary = new QLabel(labels);
    LabelSubSummary->setObjectName(QStringLiteral("LabelSubSummary"));
    for (auto [label, size] : { std::pair { LabelSummary, 20 }, std::pair { LabelSubSummary, 15 } }) {
        QFont font = label->font();
        font.setPointSizeF(size);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        // A label otherwise asks for the width of its text, and a long title would keep the page
        // from getting narrower.
        label->setMinimumWidth(1);
        column->addWidget(label);
    }
    page->addWidget(labels);

    SummaryHeaders = new QWidget(LayoutSummary);
    SummaryHeaders->setObjectName(QStringLiteral("SummaryHeaders"));
    SummaryHeaders->setAttribute(Qt::WA_StyledBackground);
    SummaryHeaders->setFixedHeight(SummaryColumns::RowHeight);
    HeaderCellPlace = HeaderCell(SummaryHeaders, "HeaderCellPlace", HeaderLabelPlace, "HeaderLabelPlace");
    HeaderCellID = HeaderCell(SummaryHeaders, "HeaderCellID", HeaderLabelID, "HeaderLabelID");
    HeaderCellAG = HeaderCell(SummaryHeaders, "HeaderCellAG", HeaderLabelAG, "HeaderLabelAG");
    HeaderCellMember = HeaderCell(SummaryHeaders, "HeaderCellMember", HeaderLabelMember, "HeaderLabelMember");
    HeaderCellResult = HeaderCell(SummaryHeaders, "HeaderCellResult", HeaderLabelResult, "HeaderLabelResult");
    page->addWidget(SummaryHeaders);

    ListViewSummary = new QListWidget(LayoutSummary);
    ListViewSummary->setObjectName(QStringLiteral("ListViewSummary"));
    ListViewSummary->setFrameShape(QFrame::NoFrame);
    ListViewSummary->setSelectionMode(QAbstractItemView::NoSelection);
    ListViewSummary->setFocusPolicy(Qt::NoFocus);
    ListViewSummary->setAlternatingRowColors(true);
    TouchScrolling::FollowFinger(ListViewSummary);
    ListViewSummary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette rows = ListViewSummary->palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF3, 0xF3));
    ListViewSummary->setPalette(rows);
    // The view doesn't own its delegate, so the list is made its parent and deletes it.
    ListViewSummary->setItemDelegate(new SummaryRowDelegate(ListViewSummary));
    // Lines the headers up with the rows again whenever the list's width changes.
    new EventScreenWidgets::EventHook(
        ListViewSummary->viewport(), QEvent::Resize, [this] { LayoutSummaryHeaders(); });
    page->addWidget(ListViewSummary, 1);

    // Gives each animation a step that moves one layer sideways, rounded to whole pixels and with
    // its top kept at 0.
    const auto moveX = [](QWidget* layer) { return [layer](qreal x) { layer->move(qRound(x), 0); }; };
    FloatAnimationMovePage = new FloatAnimation(this, SlideMs, QEasingCurve::InOutSine);
    FloatAnimationMovePage->process = moveX(LayoutPage);
    FloatAnimationMoveSummary = new FloatAnimation(this, SlideMs, QEasingCurve::InOutSine);
    FloatAnimationMoveSummary->process = moveX(LayoutSummary);
    // Only the summary's animation reports the end; the page's runs for the same time, and the
    // handler settles both layers.
    FloatAnimationMoveSummary->finish = [this] { FloatAnimationMoveSummaryFinish(); };
}

// An unknown member still gives a line with place and result, the other columns empty. The
// optional out parameter hands back the member found, or null, which saves the caller a second
// lookup.
TEvents::SummaryLine TEvents::SummaryLineFor(const t_result& result, std::shared_ptr<t_member_data>* member)
{
    const auto known = QXData->GetMember(result.memberGuid);
    if (member)
        *member = known;
    if (!known)
        return { result.Place, QString(), QString(), QString(), result.BestResult() };
    return { result.Place, known->memberID, known->ageGroup + known->gender,
        known->firstname + QLatin1Char(' ') + known->surname, result.BestResult() };
}

void TEvents::FillSummaryList(std::vector<SummaryLine> lines)
{
    // Equal places keep the order they were gathered in: places 2, 1 from one event and 2 from the
    // next become 1, 2, 2, with the first event's 2 ahead.
    std::stable_sort(
        lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
    // Holds back repainting until the list is complete.
    ListViewSummary->setUpdatesEnabled(false);
    ListViewSummary->clear();
    for (const SummaryLine& line : lines) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(QSize(0, SummaryColumns::RowHeight));
        item->setData(SummaryColumns::Role(SummaryColumns::Place), QString::number(line.place));
        item->setData(SummaryColumns::Role(SummaryColumns::ID), line.memberID);
        item->setData(SummaryColumns::Role(SummaryColumns::AG), line.ageGender);
        item->setData(SummaryColumns::Role(SummaryColumns::Member), line.name);
        item->setData(SummaryColumns::Role(SummaryColumns::Result), line.resultText);
        ListViewSummary->addItem(item);
    }
    ListViewSummary->setUpdatesEnabled(true);
}

void TEvents::LayoutSummaryHeaders()
{
    const std::pair<QLabel*, const char*> texts[] = { { HeaderLabelPlace, "Place" }, { HeaderLabelID, "ID" },
        { HeaderLabelAG, "A/G" }, { HeaderLabelMember, "Name" }, { HeaderLabelResult, "Result" } };
    // Text and size are set afresh each time, so a fit made for an earlier, narrower width isn't
    // carried over when the view grows.
    for (const auto& [label, text] : texts) {
        label->setText(QLatin1String(text));
        QFont font = label->font();
        font.setPointSizeF(12);
        label->setFont(font);
        UtilitiesUi::FitTextToWidth(label);
    }
    if (ListViewSummary->count() == 0)
        return;
    const int width = ListViewSummary->viewport()->width();
    // Turns a position in the viewport into one on the page, where the header bar starts at the
    // left edge.
    const int margin = ListViewSummary->x() + ListViewSummary->viewport()->x();
    const auto column = [&](QWidget* cell, QLabel* label, SummaryColumns::Column of, int narrower) {
        const QRect at = SummaryColumns::Cell(of, width);
        // The cell starts one Padding before the row's text and the label is shifted back by the
        // same amount, so the header's text begins exactly above the column's.
        PlaceHeader(cell, label, margin + at.x() - SummaryColumns::Padding, at.width(),
            SummaryColumns::Padding, narrower);
    };
    column(HeaderCellPlace, HeaderLabelPlace, SummaryColumns::Place, 5);
    column(HeaderCellID, HeaderLabelID, SummaryColumns::ID, 5);
    column(HeaderCellAG, HeaderLabelAG, SummaryColumns::AG, 5);
    column(HeaderCellMember, HeaderLabelMember, SummaryColumns::Member, 13);
    const QRect result = SummaryColumns::Cell(SummaryColumns::Result, width);
    // No Padding is taken off here: the label ends with its cell, so the right-aligned heading
    // ends where the results do.
    PlaceHeader(HeaderCellResult, HeaderLabelResult, margin + result.x(), result.width(), 5, 5);
    HeaderLabelResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fitted a second time, as the labels only now have their final widths.
    for (const auto& [label, text] : texts)
        UtilitiesUi::FitTextToWidth(label);
}

void TEvents::ShowItemSummary(TListBoxEvents* item)
{
    if (!item || !item->Event())
        return;
    RecordList<t_event_guids> events;
    events.Add(item->Event()->eventGuid, item->Event());
    ShowEventsSummary(events, true);
}

void TEvents::ButtonSummaryClick()
{
    ShowGroupSummary(true);
}

// Gathers the events whose buttons are selected within the group of selectedGroupEvent. With no
// group or no selected event, whatever is on screen stays.
void TEvents::ShowGroupSummary(bool animate)
{
    if (!selectedGroupEvent)
        return;
    RecordList<t_event_guids> events;
    // The cast relies on each group button's direct parent being a GroupedCell; putting a widget
    // between them would break it.
    for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent)))
        if (button->Selected())
            if (const auto& event = static_cast<GroupedCell*>(button->parentWidget())->Event())
                events.Add(event->eventGuid, event);
    if (!events.IsEmpty())
        ShowEventsSummary(events, animate);
}

void TEvents::ShowEventsSummary(const RecordList<t_event_guids>& events, bool animate)
{
    LayoutMenuPage->ButtonManualNominations->setVisible(QXFile->HasNominations());
    // ShowItemSummary and ShowGroupSummary pass lists that end with their own call, so the events
    // are kept in the member.
    summaryEvents = events;
    QString subtitle;
    std::vector<SummaryLine> lines;
    for (const auto& [key, event] : summaryEvents) {
        if (!event)
            continue;
        const auto results = QXFile->LoadEventResultsFor(event->eventGuid);
        LabelSummary->setText(event->heatType.isEmpty()
                ? event->eventType
                : event->eventType + QLatin1Char(' ') + TUtilities::ShownHeatName(event->heatType));
        // An event lacking its age or its gender adds nothing to the subtitle, though its results
        // are still listed.
        if (!event->age.isEmpty() && !event->gender.isEmpty()) {
            if (!subtitle.isEmpty())
                subtitle += QStringLiteral(", ");
            subtitle += event->age + event->gender;
        }
        // Only results with a place above 0 become rows, so an event without any leaves the list
        // as it was.
        if (results)
            for (const auto& [resultKey, result] : *results)
                if (result && result->Place > 0)
                    lines.push_back(SummaryLineFor(*result));
    }
    FillSummaryList(std::move(lines));
    LabelSubSummary->setText(subtitle);
    const bool hasRows = ListViewSummary->count() > 0;
    // Comes before the check for rows, because a hidden form has to be shown even when there is
    // nothing to list.
    if (isHidden())
        ShowFormForSummary(hasRows);
    if (!hasRows)
        return;
    LayoutSummaryHeaders();
    // ShowRowsSummary hides this button, so it has to be brought back for a summary of events.
    ImageSummaryRace->show();
    if (animate)
        SlideSummary(true);
    else
        ShowSummaryAtOnce();
}

void TEvents::ShowResultsSummary(const RecordList<t_result>& results)
{
    LayoutMenuPage->ButtonManualNominations->setVisible(QXFile->HasNominations());
    QStringList groups;
    std::vector<SummaryLine> lines;
    for (const auto& [key, result] : results) {
        if (!result || result->Place <= 0)
            continue;
        std::shared_ptr<t_member_data> member;
        lines.push_back(SummaryLineFor(*result, &member));
        // A result of an unknown member keeps its row but adds no age group to the subtitle.
        if (member && !groups.contains(member->ageGroup + member->gender))
            groups.append(member->ageGroup + member->gender);
    }
    FillSummaryList(std::move(lines));
    ShowRowsSummary(groups);
}

void TEvents::ShowManualSummary(
    const QString& name, const QString& heatText, const std::vector<std::shared_ptr<TResultManual>>& rows)
{
    LayoutMenuPage->ButtonManualNominations->setVisible(QXFile->HasNominations());
    QStringList groups;
    LabelSummary->setText(name + QLatin1Char(' ') + heatText);
    std::vector<SummaryLine> lines;
    for (const auto& row : rows) {
        if (!row || row->place <= 0)
            continue;
        // A row with neither ID nor first name counts as having no member: only its place and
        // result are shown, and it adds no group.
        if (row->memberID.isEmpty() && row->firstname.isEmpty()) {
            lines.push_back({ row->place, QString(), QString(), QString(), row->resultText });
            continue;
        }
        const QString group = row->ageGroup + row->gender;
        if (!group.isEmpty() && !groups.contains(group))
            groups.append(group);
        lines.push_back({ row->place, row->memberID, group, row->firstname + QLatin1Char(' ') + row->surname,
            row->resultText });
    }
    FillSummaryList(std::move(lines));
    ShowRowsSummary(groups);
}

// The shared end of ShowResultsSummary and ShowManualSummary. The list must be filled by then,
// since its row count decides whether the summary is shown.
void TEvents::ShowRowsSummary(QStringList groups)
{
    const bool hasRows = ListViewSummary->count() > 0;
    if (isHidden())
        ShowFormForSummary(hasRows);
    groups.sort(Qt::CaseInsensitive);
    LabelSubSummary->setText(groups.join(QStringLiteral(", ")));
    if (!hasRows)
        return;
    LayoutSummaryHeaders();
    ImageSummaryRace->hide();
    ShowSummaryAtOnce();
}

// Without a row the official returns to the page: a summary page left up from an earlier reopening would
// show the emptied list.
void TEvents::ShowFormForSummary(bool hasRows)
{
    // Set before show(), so that code run by the showing already finds it.
    startup.shownForSummary = true;
    if (hasRows) {
        LayoutSummaryHeaders();
        LayoutSummary->show();
        LayoutPage->hide();
    } else {
        summaryShown = false;
        LayoutSummary->hide();
        // A slide leaves the page one width to the left, so it is put back in place before it is
        // shown.
        LayoutPage->setGeometry(rect());
        LayoutPage->show();
    }
    show();
    UpdateSelectionBar();
}

void TEvents::ShowSummaryAtOnce()
{
    // A slide still running would go on moving the layers after they are placed below.
    FloatAnimationMovePage->Stop();
    FloatAnimationMoveSummary->Stop();
    LayoutPage->hide();
    LayoutSummary->setGeometry(rect());
    LayoutSummary->show();
}

// Both layers have to be visible while they move. At a width of 360, sliding in takes the page
// from 0 to -360 and the summary from 360 to 0; sliding out runs the same ways back. The start
// positions are given outright, so it also works after ShowSummaryAtOnce, which leaves the page
// unmoved.
void TEvents::SlideSummary(bool in)
{
    LayoutPage->show();
    LayoutSummary->setGeometry(rect());
    LayoutSummary->show();
    // Holds where the slide is heading; FloatAnimationMoveSummaryFinish reads it to tell which
    // layer to hide.
    summaryShown = in;
    const int w = width();
    if (in) {
        FloatAnimationMovePage->Start(0, -w);
        FloatAnimationMoveSummary->Start(w, 0);
    } else {
        FloatAnimationMovePage->Start(-w, 0);
        FloatAnimationMoveSummary->Start(0, w);
    }
}

void TEvents::FloatAnimationMoveSummaryFinish()
{
    // The layer that stays gets the form's full rectangle again, which also covers a change of
    // size during the slide. The other one is hidden.
    if (summaryShown) {
        LayoutPage->hide();
        LayoutSummary->setGeometry(rect());
    } else {
        LayoutPage->setGeometry(rect());
        LayoutSummary->hide();
    }
    UpdateSelectionBar();
}

void TEvents::ButtonBackClick()
{
    // A second press during a slide would start it again from its first position and make the
    // layers jump.
    if (FloatAnimationMoveSummary->IsRunning())
        return;
    SlideSummary(false);
    // Called as soon as the slide has started, without waiting for its end.
    PromptFeedback();
}
