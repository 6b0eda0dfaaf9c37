/*
 * Shows an overlay in which the attempts, and where needed an overall place, are entered for tied
 * high jump rows. ShowTieDialog builds one block for each tie with one line for each row, and
 * opens only if input is still missing. Each change collects the controls into TieChoice values,
 * lets Placing judge them, and updates the highlights and the look of the button. Confirming
 * applies the choices through Placing, fades the dialog out and then calls onConfirmed. The cards
 * are held by bare pointer and must exist for as long as the lines do.
 */
#include "results/TieDialog.h"

#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "results/CardState.h"
#include "widgets/Animate.h"
#include "widgets/TouchButtons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QColor DarkBlue = QColor::fromRgba(0xFF15639C);
const QColor LightBlue = QColor::fromRgba(0xFFBEE0EA);
const QColor Silver = QColor::fromRgba(0xFFC0C0C0);
// Lines get exactly this height, and AddTieRow works out the height of a block from it.
constexpr int LineHeight = 50;
// Room for a block's 20 pt title.
constexpr int BlockTitleHeight = 36;
constexpr int AttemptsWidth = 132; // three radio buttons of 44, each a comfortable tap
// Width of the Overall column in the lines and of the gap that stands for it in the header, so the
// two stay in step.
constexpr int OverallWidth = 50;

// An area whose highlight fills it behind its other children.
class HighlightArea : public QWidget {
public:
    explicit HighlightArea(QWidget* parent)
        : QWidget(parent)
        , highlight(new TieHighlight(this))
    {
        // Children added later stack above it, so the glow stays in the background.
        highlight->lower();
    }
    // Owned by the area as its child; the dialog's edits keep only the pointer.
    TieHighlight* highlight;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The highlight is in no layout, so its size has to follow the area by hand.
        highlight->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

// Changes the look only. The button stays enabled, which is why ConfirmClicked checks the input
// again.
void SetConfirmLook(QPushButton* button, bool complete)
{
    const QColor text = complete ? QColor(Qt::black) : Silver;
    const QColor outline = complete ? DarkBlue : LightBlue;
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 2px solid %2; border-radius: 6px; "
                                         "background: white; padding: 6px; }")
                              .arg(text.name(QColor::HexRgb), outline.name(QColor::HexRgb)));
}
} // namespace

TieHighlight::TieHighlight(QWidget* parent)
    : QWidget(parent)
{
    // Lets clicks through, so the glow takes no taps meant for the controls in its area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without animation time the glow stays fully lit instead of spinning a zero-length loop.
    pulse = Animate::Pulse(this, 0.1, 1.0, 1000, [this](qreal value) {
        // `level` is the opacity used by the next paintEvent, which update() asks for.
        level = value;
        update();
    });
}

void TieHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(level);
    // The radius is half the longer side: 66 for an area 132 wide and less high. The colour runs
    // out to the same blue with alpha 0, so the glow has no hard edge.
    QRadialGradient gradient(rect().center(), qMax(width(), height()) / 2.0);
    gradient.setColorAt(0, LightBlue);
    QColor edge = LightBlue;
    edge.setAlpha(0);
    gradient.setColorAt(1, edge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(rect());
}

void TieHighlight::showEvent(QShowEvent* event)
{
    // The pulse runs only while the highlight is visible, so showing and hiding it is all
    // TieInputComplete has to do. `pulse` may be null.
    if (pulse)
        pulse->start();
    QWidget::showEvent(event);
}

void TieHighlight::hideEvent(QHideEvent* event)
{
    if (pulse)
        pulse->stop();
    QWidget::hideEvent(event);
}

// 0 means that no attempt is chosen. The radio buttons of a line exclude each other, so the order
// of the tests does not matter.
int t_simpleHJedit::SelectedAttempt() const
{
    if (attempt3Radio && attempt3Radio->isChecked())
        return 3;
    if (attempt2Radio && attempt2Radio->isChecked())
        return 2;
    if (attempt1Radio && attempt1Radio->isChecked())
        return 1;
    return 0;
}

TieDialog::TieDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutSimpleHJAttempts"));
    // A subclass of QWidget does not draw its style sheet background without this attribute. The
    // rule names the object, so the dim background is not passed on to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LayoutSimpleHJAttempts { background: rgba(0, 0, 0, 90); }"));

    box = new QFrame(this);
    box->setObjectName(QStringLiteral("TieBox"));
    box->setStyleSheet(QStringLiteral("#TieBox { background: white; border-radius: 10px; }"));
    auto* boxLayout = new QVBoxLayout(box);

    title = new QLabel(QStringLiteral("Set High Jump Attempts"), box);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(20);
    title->setFont(titleFont);
    title->setFixedHeight(40);
    boxLayout->addWidget(title);

    header = new QWidget(box);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // Pushes the titles to the right, where the lines have their radio buttons after the
    // stretching name.
    headerLayout->addStretch();
    auto* attemptsTitle = new QWidget(header);
    attemptsTitle->setFixedWidth(AttemptsWidth);
    auto* attemptsTitleLayout = new QVBoxLayout(attemptsTitle);
    attemptsTitleLayout->setContentsMargins(0, 0, 0, 0);
    attemptsTitleLayout->setSpacing(0);
    auto* attemptsLabel = new QLabel(QStringLiteral("Attempts"), attemptsTitle);
    attemptsLabel->setAlignment(Qt::AlignCenter);
    attemptsTitleLayout->addWidget(attemptsLabel);
    auto* numbers = new QHBoxLayout;
    for (const char* n : { "1", "2", "3" }) {
        auto* label = new QLabel(QLatin1String(n), attemptsTitle);
        label->setAlignment(Qt::AlignCenter);
        numbers->addWidget(label);
    }
    attemptsTitleLayout->addLayout(numbers);
    headerLayout->addWidget(attemptsTitle);
    // Keeps the space of the Overall column, which has no title in the header.
    headerLayout->addSpacing(OverallWidth);
    boxLayout->addWidget(header);

    scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    content = new QWidget;
    TouchScrolling::FollowFinger(scroll);
    content->setObjectName(QStringLiteral("TieContent"));
    content->setStyleSheet(QStringLiteral("#TieContent { background: white; }"));
    contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Takes up the space left below the blocks. AddTieRow inserts in front of it and counts on it
    // being the last item.
    contentLayout->addStretch();
    scroll->setWidget(content);
    boxLayout->addWidget(scroll, 1);

    confirm = new QPushButton(QStringLiteral("Confirm"), box);
    confirm->setObjectName(QStringLiteral("ButtonSimpleHJAttemptsConfirm"));
    confirm->setMinimumHeight(44);
    SetConfirmLook(confirm, false);
    connect(confirm, &QPushButton::clicked, this, &TieDialog::ConfirmClicked);
    boxLayout->addWidget(confirm);

    UtilitiesUi::ApplyLabelTheme(this);
    hide();
}

TieDialog::~TieDialog() = default;

// True only when the dialog has opened and waits for input. False means that it was open already,
// that fewer than two rows were given, or that the ties need no more input; in that last case
// neither beforeOpening nor onConfirmed is called and nothing is applied.
bool TieDialog::ShowTieDialog(const std::vector<CardState*>& tieList)
{
    if (open || tieList.size() < 2)
        return false;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Shown before the lines are built: the scroll bar counts as visible only when its parents
    // are, and LayoutTieHeader asks for that.
    show();
    raise();
    ClearRows();
    for (const TieChoice& choice : Placing::TieRows(tieList))
        AddTieRow(choice);
    UtilitiesUi::FitTextToWidth(title);
    LayoutBox();
    // Also sets the first highlights. `open` is still false at this point, so returning here
    // leaves the dialog ready for the next call.
    if (TieInputComplete()) {
        hide();
        return false;
    }
    open = true;
    if (beforeOpening)
        beforeOpening();
    SetConfirmLook(confirm, false);
    Fade(true);
    return true;
}

void TieDialog::ClearRows()
{
    // The edits go first, as they point to controls inside the block widgets that are deleted
    // next. Deleting a block takes its lines along and removes it from the layout.
    tieEdits.clear();
    for (const Block& block : blocks)
        delete block.widget;
    blocks.clear();
}

void TieDialog::AddTieRow(const TieChoice& choice)
{
    if (!choice.row || choice.tiePlace < 1)
        return;
    // Place, group and height together identify a tie, so two ties for the same place in different
    // groups get blocks of their own.
    auto found = std::find_if(blocks.begin(), blocks.end(), [&choice](const Block& b) {
        return b.tiePlace == choice.tiePlace && b.groupKey == choice.groupKey
            && b.heightText == choice.heightText;
    });
    if (found == blocks.end()) {
        auto* widget = new QWidget(content);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* blockTitle = new QLabel(QString::number(choice.tiePlace)
                + TUtilities::OrdinalSuffix(choice.tiePlace) + QStringLiteral(" Place Tie:"),
            widget);
        QFont font = blockTitle->font();
        font.setBold(true);
        font.setPointSizeF(20);
        blockTitle->setFont(font);
        blockTitle->setFixedHeight(BlockTitleHeight);
        QPalette palette = blockTitle->palette();
        palette.setColor(QPalette::WindowText, DarkBlue);
        blockTitle->setPalette(palette);
        layout->addWidget(blockTitle);
        // Blocks stay in the order of their tie places; the stretch at the end stays last.
        contentLayout->insertWidget(contentLayout->count() - 1, widget);
        blocks.push_back({ choice.tiePlace, choice.groupKey, choice.heightText, widget, blockTitle });
        // push_back may have moved the blocks, so the iterator is taken anew.
        found = blocks.end() - 1;
        widget->show();
        UtilitiesUi::FitTextToWidth(blockTitle);
    }

    CardState& card = *choice.row;
    auto edit = std::make_unique<t_simpleHJedit>();
    edit->resultRow = &card;
    edit->groupKey = choice.groupKey;
    edit->heightText = choice.heightText;
    edit->tiePlace = choice.tiePlace;

    auto* line = new QWidget(found->widget);
    line->setFixedHeight(LineHeight);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(card.IDNameText(), line);
    name->setWordWrap(false);
    lineLayout->addWidget(name, 1);

    auto* attempts = new HighlightArea(line);
    attempts->setFixedWidth(AttemptsWidth);
    auto* attemptsLayout = new QHBoxLayout(attempts);
    attemptsLayout->setContentsMargins(0, 0, 0, 0);
    attemptsLayout->setSpacing(0);
    // A button group is exclusive by default, which limits each line to one attempt.
    auto* group = new QButtonGroup(attempts);
    group->setObjectName(card.IDNameText());
    QRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = new TouchRadioButton(attempts);
        group->addButton(radios[i], i + 1);
        attemptsLayout->addWidget(radios[i], 0, Qt::AlignCenter);
        connect(radios[i], &QRadioButton::toggled, this, &TieDialog::TieInputChanged);
    }
    // Any other attempt leaves all three unchecked. Checking a radio button here already runs
    // TieInputChanged, which does not see this line yet, as it joins `tieEdits` at the end;
    // ShowTieDialog checks the full input afterwards.
    if (choice.attempt >= 1 && choice.attempt <= 3)
        radios[choice.attempt - 1]->setChecked(true);
    lineLayout->addWidget(attempts);

    auto* overall = new HighlightArea(line);
    overall->setFixedWidth(OverallWidth);
    // The radio buttons keep their column under the titles whether or not the Overall choice shows.
    QSizePolicy keepSize = overall->sizePolicy();
    keepSize.setRetainSizeWhenHidden(true);
    overall->setSizePolicy(keepSize);
    auto* overallLayout = new QVBoxLayout(overall);
    overallLayout->setContentsMargins(0, 0, 0, 0);
    overallLayout->setSpacing(0);
    auto* overallLabel = new QLabel(QStringLiteral("Overall"), overall);
    overallLabel->setFixedHeight(15);
    overallLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = overallLabel->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    overallLabel->setPalette(palette);
    overallLayout->addWidget(overallLabel);
    auto* combo = new QComboBox(overall);
    UseFingerRows(combo);
    // "--" takes index 0, so each number from 1 to 99 has itself as its index, and Choices can
    // read the index as the overall place.
    combo->addItem(QStringLiteral("--"));
    for (int i = 1; i <= 99; ++i)
        combo->addItem(QString::number(i));
    // Set before the signal is connected, so filling in the stored value does not count as a
    // change. A value outside 0 to 99 shows as "--".
    combo->setCurrentIndex(choice.overall >= 0 && choice.overall <= 99 ? choice.overall : 0);
    connect(combo, &QComboBox::currentIndexChanged, this, &TieDialog::TieInputChanged);
    overallLayout->addWidget(combo);
    lineLayout->addWidget(overall);

    found->widget->layout()->addWidget(line);
    line->show();
    // The title is one of the layout's items, so the lines are one fewer than its count. With two
    // lines the height is 36 + 2 * 50 = 136.
    found->widget->setFixedHeight(BlockTitleHeight + LineHeight * (found->widget->layout()->count() - 1));
    UtilitiesUi::FitTextToWidth(name);

    // Pointers for reading only: the controls belong to their parent widgets and go when ClearRows
    // deletes the block.
    edit->attempt1Radio = radios[0];
    edit->attempt2Radio = radios[1];
    edit->attempt3Radio = radios[2];
    edit->overallCombo = combo;
    edit->overallLayout = overall;
    edit->attemptsHighlight = attempts->highlight;
    edit->overallHighlight = overall->highlight;
    tieEdits.push_back(std::move(edit));
}

// Gives one choice for each edit in the order of `tieEdits`, which lets TieInputComplete match the
// marks by index. The combo box is read even while its Overall area is hidden.
std::vector<TieChoice> TieDialog::Choices() const
{
    std::vector<TieChoice> choices;
    choices.reserve(tieEdits.size());
    for (const auto& edit : tieEdits) {
        TieChoice choice;
        choice.row = edit->resultRow;
        choice.tiePlace = edit->tiePlace;
        choice.groupKey = edit->groupKey;
        choice.heightText = edit->heightText;
        choice.attempt = edit->SelectedAttempt();
        choice.overall = edit->overallCombo->currentIndex();
        choices.push_back(std::move(choice));
    }
    return choices;
}

// Besides answering, it shows what is missing: the Overall choice appears where it is needed, and
// the highlights mark the open inputs. It relies on getting one mark for each choice.
bool TieDialog::TieInputComplete()
{
    std::vector<TieMarks> marks;
    const bool complete = Placing::TieInputComplete(Choices(), &marks);
    for (std::size_t i = 0; i < tieEdits.size(); ++i) {
        t_simpleHJedit& edit = *tieEdits[i];
        edit.overallLayout->setVisible(marks[i].overallShown);
        edit.attemptsHighlight->setVisible(marks[i].attemptsMissing);
        edit.overallHighlight->setVisible(marks[i].overallMissing);
    }
    return complete;
}

void TieDialog::TieInputChanged()
{
    // Going from attempt 1 to 2 toggles two radio buttons and so runs this twice; the second run
    // sees the final state.
    SetConfirmLook(confirm, TieInputComplete());
}

void TieDialog::ApplyTieInput()
{
    Placing::ApplyTieInput(Choices());
}

void TieDialog::ConfirmClicked()
{
    // An early press changes nothing, and the highlights show what is still to be filled in.
    if (!TieInputComplete())
        return;
    ApplyTieInput();
    Fade(false);
    // Comes last, so the callback finds the choices applied and `open` already false.
    if (onConfirmed)
        onConfirmed();
}

void TieDialog::Fade(bool in)
{
    // Cleared when the fade-out begins, so a ShowTieDialog during the fade is not refused.
    if (!in)
        open = false;
    Animate::Fade(this, in, 200, [this] { open = false; });
}

// Walks the layout and not `blocks`, so the titles come in the order shown. The stretch has no
// widget and is passed over.
QStringList TieDialog::BlockTitles() const
{
    QStringList titles;
    for (int i = 0; i < contentLayout->count(); ++i)
        if (QWidget* widget = contentLayout->itemAt(i)->widget())
            for (const Block& block : blocks)
                if (block.widget == widget)
                    titles << block.title->text();
    return titles;
}

void TieDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutBox();
}

// A width of 600 gives sides of 100 and a box of 400; 450 gives sides of 20 and a box of 410; 360
// gives sides of 5 and a box of 350. The box keeps 20 free above and below, and qMax stops its
// size from going negative in a very small window.
void TieDialog::LayoutBox()
{
    const int w = width();
    int side = 5;
    int inner = 5;
    int innerVertical = 20;
    if (w >= 500) {
        side = (w - 400) / 2;
        inner = 20;
        innerVertical = 35;
    } else if (w >= 400) {
        side = 20;
        inner = 20;
        innerVertical = 35;
    }
    box->setGeometry(side, 20, qMax(0, w - 2 * side), qMax(0, height() - 40));
    box->layout()->setContentsMargins(inner, innerVertical, inner, innerVertical);
    // Comes after the box has its new size, as that may show or hide the scroll bar.
    LayoutTieHeader();
}

void TieDialog::LayoutTieHeader()
{
    // The column titles stand above the radio buttons, which move left when the scroll bar shows.
    const QScrollBar* bar = scroll->verticalScrollBar();
    // A visible bar 12 wide gives the header a right margin of 12; a hidden one gives 0, which
    // also takes back an earlier shift.
    const int shift = bar && bar->isVisible() ? bar->width() : 0;
    header->layout()->setContentsMargins(0, 0, shift, 0);
}
