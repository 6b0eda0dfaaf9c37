#pragma once
#include "model/RecordList.h"
#include "model/Records.h"

#include <QHash>
#include <QPair>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>
#include <vector>

class FloatAnimation;
class QIcon;
class QLabel;
class QListWidget;
class QPushButton;
class TResultManual;
class t_result;

// The columns of the results summary's rows: place, member number, age group and gender, name and result,
// which the header row lines up with.
struct SummaryColumns {
    enum Column { Place, ID, AG, Member, Result, Count };

    static constexpr int RowHeight = 30;
    // The columns' texts start this far in, where the header labels start.
    static constexpr int Padding = 13;
    // Column offsets from the padding; wide enough for the texts at the list's font size 12.
    static constexpr int IDLeft = 40;
    static constexpr int AGLeft = 85;
    static constexpr int MemberLeft = 135;
    static constexpr int ResultWidth = 80;
    static constexpr int RightMargin = 5;

    // The item data role that holds a column's text.
    static int Role(Column column) { return Qt::UserRole + int(column); }
    // A column's cell in a row of the given width, from the row's corner.
    static QRect Cell(Column column, int width);
};

// Paints the summary's rows from their items' texts, each text shrunk to fit its cell: one painter for the
// whole list, where a widget per row cost a thousand entrants' hand-back a tenth of a second.
class SummaryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct FittedText {
        QFont font;
        QStaticText text;
    };
    // Each column's texts in their fitted fonts, for the row width they were fitted to.
    mutable QHash<QPair<int, QString>, FittedText> fitted;
    mutable int fittedWidth = -1;
};

// The summary page: the placed results of the events shown, or of a results screen's hand-back, over the
// screen's page. It slides over the page the screen slides away, and tells the screen what the page must do.
class SummaryPage : public QWidget {
    Q_OBJECT
public:
    SummaryPage(QWidget* screen, const QIcon& raceIcon);

    void FormShow();
    void LayoutSummaryHeaders();
    void ShowEventsSummary(const RecordList<t_event_guids>& events, bool animate);
    void ShowResultsSummary(const RecordList<t_result>& results);
    void ShowManualSummary(const QString& name, const QString& heatText,
        const std::vector<std::shared_ptr<TResultManual>>& rows);
    void ImageSummaryRaceClick();
    void FloatAnimationMoveSummaryFinish();
    // Slides the summary page out (also the hardware Back key).
    void ButtonBackClick();
    bool SummaryShown() const { return summaryShown; }
    const RecordList<t_event_guids>& SummaryEvents() const { return summaryEvents; }

    QWidget* LayoutBack = nullptr;
    QPushButton* ButtonBack = nullptr;
    QPushButton* ImageSummaryRace = nullptr;
    QLabel* LabelSummary = nullptr;
    QLabel* LabelSubSummary = nullptr;
    QWidget* SummaryHeaders = nullptr;
    QWidget* HeaderCellPlace = nullptr;
    QWidget* HeaderCellID = nullptr;
    QWidget* HeaderCellAG = nullptr;
    QWidget* HeaderCellMember = nullptr;
    QWidget* HeaderCellResult = nullptr;
    QLabel* HeaderLabelPlace = nullptr;
    QLabel* HeaderLabelID = nullptr;
    QLabel* HeaderLabelAG = nullptr;
    QLabel* HeaderLabelMember = nullptr;
    QLabel* HeaderLabelResult = nullptr;
    QListWidget* ListViewSummary = nullptr;
    FloatAnimation* FloatAnimationMoveSummary = nullptr;

signals:
    // Each showing, before the list fills: a results screen that hands back may have saved nominations.
    void Opening();
    // A hand-back found the screen hidden: the screen shows again, its page covered by the summary or not.
    void ScreenShowRequested(bool covered);
    // The screen's page slides out as the summary slides in, and back as it slides out, at the same pace.
    void PageSlide(bool out);
    // The summary covers the page at once: no slide of the page goes on under it.
    void PageCovered();
    // The summary's slide has ended, shown or not.
    void SlideFinished(bool shown);
    // The race button: the summary's events open again in a results screen.
    void RaceRequested(const RecordList<t_event_guids>& events);
    // The official has gone back from the summary.
    void Dismissed();

private:
    struct SummaryLine {
        int place = 0;
        QString memberID;
        QString ageGender;
        QString name;
        QString resultText;
    };
    // The line of a placed result; member, when the store knows it, is set to its member.
    static SummaryLine SummaryLineFor(
        const t_result& result, std::shared_ptr<t_member_data>* member = nullptr);
    // The list holds exactly these lines, ordered by place, equal places in their order here.
    void FillSummaryList(std::vector<SummaryLine> lines);
    // The form shown again for a results screen's hand-back, with the page or the summary.
    void ShowFormForSummary(bool hasRows);
    void ShowSummaryAtOnce();
    // The end of a members or manual summary: its age groups and genders as the subtitle, no arrow.
    void ShowRowsSummary(QStringList groups);
    void SlideSummary(bool in);

    RecordList<t_event_guids> summaryEvents;
    bool summaryShown = false;
};
