#include "events/EventSummary.h"

#include "events/EventForm.h"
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

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace {
constexpr int SlideMs = 300;
// About a screenful of summary rows.
constexpr std::size_t SummaryRowsPerTurn = 25;
// Counts the fills of the summary list: a newer one drops the rows an older one has still to add.
std::uint64_t summaryFills = 0;
constexpr int PlaceWidth = 40;
constexpr int NarrowWidth = 45;
constexpr int InitialMemberWidth = 223;

QLabel* RowLabel(QWidget* row, int left, int width, Qt::Alignment alignment, bool bold = false)
{
    auto* label = new QLabel(row);
    label->setGeometry(SummaryRow::Padding + left, 0, width, SummaryRow::RowHeight);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSizeF(12);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// A header cell and its label; both are placed by LayoutSummaryHeaders.
QWidget* HeaderCell(QWidget* headers, const char* name, QLabel*& label, const char* labelName)
{
    auto* cell = new QWidget(headers);
    cell->setObjectName(QLatin1String(name));
    label = new QLabel(headers);
    label->setObjectName(QLatin1String(labelName));
    return cell;
}

void PlaceHeader(QWidget* cell, QLabel* label, int left, int width, int labelShift, int labelNarrower)
{
    cell->setGeometry(left, 0, width, cell->parentWidget()->height());
    label->setGeometry(left + labelShift, 0, qMax(1, width - labelNarrower), cell->height());
}
} // namespace

SummaryRow::SummaryRow(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(RowHeight);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, QColor(0x15, 0x63, 0x9C));
    setPalette(text);
    LabelPlace = RowLabel(this, 0, PlaceWidth, Qt::AlignLeft, true);
    LabelID = RowLabel(this, IDLeft, NarrowWidth, Qt::AlignLeft);
    LabelAG = RowLabel(this, AGLeft, NarrowWidth, Qt::AlignLeft);
    LabelMember = RowLabel(this, MemberLeft, InitialMemberWidth, Qt::AlignLeft);
    LabelResult = RowLabel(this, MemberLeft + InitialMemberWidth, ResultWidth, Qt::AlignRight);
}

int SummaryRow::ColumnLeft(const QLabel* column)
{
    return column->x() - Padding;
}

void SummaryRow::PlaceColumns(int width)
{
    const int resultLeft = width - RightMargin - ResultWidth;
    LabelMember->setGeometry(Padding + MemberLeft, 0, qMax(1, resultLeft - Padding - MemberLeft), RowHeight);
    LabelResult->setGeometry(resultLeft, 0, ResultWidth, RowHeight);
}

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
        label->setMinimumWidth(1);
        column->addWidget(label);
    }
    page->addWidget(labels);

    SummaryHeaders = new QWidget(LayoutSummary);
    SummaryHeaders->setObjectName(QStringLiteral("SummaryHeaders"));
    SummaryHeaders->setAttribute(Qt::WA_StyledBackground);
    SummaryHeaders->setFixedHeight(SummaryRow::RowHeight);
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
    // Lines the rows and the headers up again whenever the list's width changes.
    new EventScreenWidgets::EventHook(
        ListViewSummary->viewport(), QEvent::Resize, [this] { ListViewSummaryResize(); });
    page->addWidget(ListViewSummary, 1);

    const auto moveX = [](QWidget* layer) { return [layer](qreal x) { layer->move(qRound(x), 0); }; };
    FloatAnimationMovePage = new FloatAnimation(this, SlideMs, QEasingCurve::InOutSine);
    FloatAnimationMovePage->process = moveX(LayoutPage);
    FloatAnimationMoveSummary = new FloatAnimation(this, SlideMs, QEasingCurve::InOutSine);
    FloatAnimationMoveSummary->process = moveX(LayoutSummary);
    FloatAnimationMoveSummary->finish = [this] { FloatAnimationMoveSummaryFinish(); };
}

QList<SummaryRow*> TEvents::SummaryRows() const
{
    QList<SummaryRow*> rows;
    for (int i = 0; i < ListViewSummary->count(); ++i)
        if (auto* row = qobject_cast<SummaryRow*>(ListViewSummary->itemWidget(ListViewSummary->item(i))))
            rows.append(row);
    return rows;
}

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
    // Sorted once and built in one go, a screenful in the turn that shows the summary and the rows below
    // it a screenful a turn after: rows inserted one at a time by place, each laid out and drawn for
    // itself, held the hand-back from a results screen for over a tenth of a second.
    std::stable_sort(
        lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
    ListViewSummary->clear();
    const auto all = std::make_shared<const std::vector<SummaryLine>>(std::move(lines));
    const std::uint64_t fill = ++summaryFills;
    const auto addFrom = [this, all, fill](std::size_t from, const auto& self) -> void {
        // A newer fill has emptied the list.
        if (fill != summaryFills)
            return;
        const std::size_t to = std::min(all->size(), from + SummaryRowsPerTurn);
        ListViewSummary->setUpdatesEnabled(false);
        for (std::size_t i = from; i < to; ++i) {
            const SummaryLine& line = all->at(i);
            auto* row = new SummaryRow;
            row->LabelPlace->setText(QString::number(line.place));
            row->LabelID->setText(line.memberID);
            row->LabelAG->setText(line.ageGender);
            row->LabelMember->setText(line.name);
            row->LabelResult->setText(line.resultText);
            auto* item = new QListWidgetItem(ListViewSummary);
            item->setSizeHint(QSize(0, SummaryRow::RowHeight));
            ListViewSummary->setItemWidget(item, row);
            LayoutSummaryItem(row);
        }
        ListViewSummary->setUpdatesEnabled(true);
        if (to < all->size())
            QTimer::singleShot(0, this, [to, self] { self(to, self); });
    };
    addFrom(0, addFrom);
}

void TEvents::LayoutSummaryItem(SummaryRow* row)
{
    const int width = ListViewSummary->viewport()->width();
    // A row's texts never change: fitted once for a width, they fit it.
    if (!row || row->fittedWidth == width)
        return;
    row->fittedWidth = width;
    row->PlaceColumns(width);
    for (QLabel* label : { row->LabelMember, row->LabelResult, row->LabelPlace, row->LabelID, row->LabelAG })
        UtilitiesUi::FitListItemText(label);
}

void TEvents::ListViewSummaryResize()
{
    for (SummaryRow* row : SummaryRows())
        LayoutSummaryItem(row);
    LayoutSummaryHeaders();
}

void TEvents::LayoutSummaryHeaders()
{
    const std::pair<QLabel*, const char*> texts[] = { { HeaderLabelPlace, "Place" }, { HeaderLabelID, "ID" },
        { HeaderLabelAG, "A/G" }, { HeaderLabelMember, "Name" }, { HeaderLabelResult, "Result" } };
    for (const auto& [label, text] : texts) {
        label->setText(QLatin1String(text));
        QFont font = label->font();
        font.setPointSizeF(12);
        label->setFont(font);
        UtilitiesUi::FitTextToWidth(label);
    }
    const QList<SummaryRow*> rows = SummaryRows();
    if (rows.isEmpty())
        return;
    const SummaryRow* first = rows.first();
    const int margin = ListViewSummary->x() + ListViewSummary->viewport()->x();
    const auto column = [&](QWidget* cell, QLabel* label, const QLabel* of, int narrower) {
        PlaceHeader(
            cell, label, margin + SummaryRow::ColumnLeft(of), of->width(), SummaryRow::Padding, narrower);
    };
    column(HeaderCellPlace, HeaderLabelPlace, first->LabelPlace, 5);
    column(HeaderCellID, HeaderLabelID, first->LabelID, 5);
    column(HeaderCellAG, HeaderLabelAG, first->LabelAG, 5);
    column(HeaderCellMember, HeaderLabelMember, first->LabelMember, 13);
    const int resultWidth = first->LabelResult->width();
    PlaceHeader(HeaderCellResult, HeaderLabelResult, margin + first->LabelResult->x(), resultWidth, 5, 5);
    HeaderLabelResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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

void TEvents::ShowGroupSummary(bool animate)
{
    if (!selectedGroupEvent)
        return;
    RecordList<t_event_guids> events;
    for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent)))
        if (button->Selected())
            if (const auto& event = static_cast<GroupedCell*>(button->parentWidget())->Event())
                events.Add(event->eventGuid, event);
    if (!events.IsEmpty())
        ShowEventsSummary(events, animate);
}

void TEvents::ShowEventsSummary(const RecordList<t_event_guids>& events, bool animate)
{
    ButtonManualNominations->setVisible(QXFile->HasNominations());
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
        if (!event->age.isEmpty() && !event->gender.isEmpty()) {
            if (!subtitle.isEmpty())
                subtitle += QStringLiteral(", ");
            subtitle += event->age + event->gender;
        }
        if (results)
            for (const auto& [resultKey, result] : *results)
                if (result && result->Place > 0)
                    lines.push_back(SummaryLineFor(*result));
    }
    FillSummaryList(std::move(lines));
    LabelSubSummary->setText(subtitle);
    const bool hasRows = ListViewSummary->count() > 0;
    if (isHidden())
        ShowFormForSummary(hasRows);
    if (!hasRows)
        return;
    LayoutSummaryHeaders();
    ImageSummaryRace->show();
    if (animate)
        SlideSummary(true);
    else
        ShowSummaryAtOnce();
}

void TEvents::ShowResultsSummary(const RecordList<t_result>& results)
{
    ButtonManualNominations->setVisible(QXFile->HasNominations());
    QStringList groups;
    std::vector<SummaryLine> lines;
    for (const auto& [key, result] : results) {
        if (!result || result->Place <= 0)
            continue;
        std::shared_ptr<t_member_data> member;
        lines.push_back(SummaryLineFor(*result, &member));
        if (member && !groups.contains(member->ageGroup + member->gender))
            groups.append(member->ageGroup + member->gender);
    }
    FillSummaryList(std::move(lines));
    ShowRowsSummary(groups);
}

void TEvents::ShowManualSummary(
    const QString& name, const QString& heatText, const std::vector<std::shared_ptr<TResultManual>>& rows)
{
    ButtonManualNominations->setVisible(QXFile->HasNominations());
    QStringList groups;
    LabelSummary->setText(name + QLatin1Char(' ') + heatText);
    std::vector<SummaryLine> lines;
    for (const auto& row : rows) {
        if (!row || row->place <= 0)
            continue;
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
    startup.shownForSummary = true;
    if (hasRows) {
        LayoutSummaryHeaders();
        LayoutSummary->show();
        LayoutPage->hide();
    } else {
        summaryShown = false;
        LayoutSummary->hide();
        LayoutPage->setGeometry(rect());
        LayoutPage->show();
    }
    show();
    UpdateSelectionBar();
}

void TEvents::ShowSummaryAtOnce()
{
    FloatAnimationMovePage->Stop();
    FloatAnimationMoveSummary->Stop();
    LayoutPage->hide();
    LayoutSummary->setGeometry(rect());
    LayoutSummary->show();
}

void TEvents::SlideSummary(bool in)
{
    LayoutPage->show();
    LayoutSummary->setGeometry(rect());
    LayoutSummary->show();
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
    if (FloatAnimationMoveSummary->IsRunning())
        return;
    SlideSummary(false);
    PromptFeedback();
}
