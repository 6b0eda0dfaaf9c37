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
#include <QVBoxLayout>

namespace {
constexpr int SlideMs = 300;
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
    LabelPlace = RowLabel(this, 0, PlaceWidth, Qt::AlignLeft, true);
    LabelID = RowLabel(this, IDLeft, NarrowWidth, Qt::AlignLeft);
    LabelAG = RowLabel(this, AGLeft, NarrowWidth, Qt::AlignLeft);
    LabelMember = RowLabel(this, MemberLeft, InitialMemberWidth, Qt::AlignLeft);
    LabelResult = RowLabel(this, MemberLeft + InitialMemberWidth, ResultWidth, Qt::AlignRight);
}

int SummaryRow::Place() const
{
    bool ok = false;
    const int place = LabelPlace->text().toInt(&ok);
    return ok ? place : 0;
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

void TEvents::ClearSummaryList()
{
    ListViewSummary->clear();
}

void TEvents::AddSummaryRow(int place, const QString& memberID, const QString& ageGender, const QString& name,
    const QString& resultText)
{
    const QList<SummaryRow*> rows = SummaryRows();
    int at = 0;
    while (at < rows.size() && rows.at(at)->Place() <= place)
        ++at;
    auto* row = new SummaryRow;
    row->LabelPlace->setText(QString::number(place));
    row->LabelID->setText(memberID);
    row->LabelAG->setText(ageGender);
    row->LabelMember->setText(name);
    row->LabelResult->setText(resultText);
    for (QLabel* label : row->findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0x15, 0x63, 0x9C));
        label->setPalette(palette);
    }
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(0, SummaryRow::RowHeight));
    ListViewSummary->insertItem(at, item);
    ListViewSummary->setItemWidget(item, row);
    LayoutSummaryItem(row);
}

std::shared_ptr<t_member_data> TEvents::AddSummaryRowFor(const t_result& result)
{
    const auto member = QXData->GetMember(result.memberGuid);
    if (member)
        AddSummaryRow(result.Place, member->memberID, member->ageGroup + member->gender,
            member->firstname + QLatin1Char(' ') + member->surname, result.BestResult());
    else
        AddSummaryRow(result.Place, QString(), QString(), QString(), result.BestResult());
    return member;
}

void TEvents::LayoutSummaryItem(SummaryRow* row)
{
    if (!row)
        return;
    row->PlaceColumns(ListViewSummary->viewport()->width());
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
    ClearSummaryList();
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
                    AddSummaryRowFor(*result);
    }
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
    ClearSummaryList();
    for (const auto& [key, result] : results) {
        if (!result || result->Place <= 0)
            continue;
        if (const auto member = AddSummaryRowFor(*result))
            if (!groups.contains(member->ageGroup + member->gender))
                groups.append(member->ageGroup + member->gender);
    }
    ShowRowsSummary(groups);
}

void TEvents::ShowManualSummary(
    const QString& name, const QString& heatText, const std::vector<std::shared_ptr<TResultManual>>& rows)
{
    ButtonManualNominations->setVisible(QXFile->HasNominations());
    QStringList groups;
    LabelSummary->setText(name + QLatin1Char(' ') + heatText);
    ClearSummaryList();
    for (const auto& row : rows) {
        if (!row || row->place <= 0)
            continue;
        if (row->memberID.isEmpty() && row->firstname.isEmpty()) {
            AddSummaryRow(row->place, QString(), QString(), QString(), row->resultText);
            continue;
        }
        const QString group = row->ageGroup + row->gender;
        if (!group.isEmpty() && !groups.contains(group))
            groups.append(group);
        AddSummaryRow(row->place, row->memberID, group, row->firstname + QLatin1Char(' ') + row->surname,
            row->resultText);
    }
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
