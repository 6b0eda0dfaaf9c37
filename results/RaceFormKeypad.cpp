// The results screen's keypad: building it, opening it on a card's column, typing, the walk from row to
// row, the page slide that keeps the edited row above it, the confirmation of unexpected results and the
// hardware keys.
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/ToolIcons.h"
#include "storage/AuditLog.h"
#include "widgets/Animate.h"
#include "widgets/LabelGlow.h"

#include "widgets/TouchButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace {
bool TimeEvent(const TListBoxResults* card)
{
    return TUtilities::IsMinutesSeconds(card->State().eventData->unitOfMeasure);
}

// Paints the keypad's keys: a white face, light blue while held, pink while refused, in a rounded dark blue
// border. Drawn by the style sheet, the keys were the most of each frame of the page's slide.
class KeyPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* key = static_cast<QPushButton*>(watched);
        const QColor face = key->property("refused").toBool() ? QColor(0xF2, 0xB8, 0xB5)
            : key->property("lit").toBool()                   ? QColor(0xBE, 0xE0, 0xEA)
                                                              : QColor(Qt::white);
        // While the page slides under the keypad every frame repaints every key: each face is drawn once
        // and kept, as the rounded border's stroke was most of a key's paint.
        const qreal ratio = key->devicePixelRatioF();
        const QString name = QStringLiteral("ardenta-key:%1x%2@%3:%4:%5:%6:%7x%8:%9")
                                 .arg(key->width())
                                 .arg(key->height())
                                 .arg(ratio)
                                 .arg(face.rgb())
                                 .arg(key->icon().cacheKey())
                                 .arg(key->font().key())
                                 .arg(key->iconSize().width())
                                 .arg(key->iconSize().height())
                                 .arg(key->text());
        QPixmap drawn;
        if (!QPixmapCache::find(name, &drawn)) {
            drawn = QPixmap((QSizeF(key->size()) * ratio).toSize());
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            PaintFace(key, face, drawn);
            QPixmapCache::insert(name, drawn);
        }
        QPainter(key).drawPixmap(0, 0, drawn);
        return true;
    }

private:
    static void PaintFace(const QPushButton* key, const QColor& face, QPaintDevice& on)
    {
        static const QColor blue(0x15, 0x63, 0x9C);
        QPainter painter(&on);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(key->font());
        painter.setPen(QPen(blue, 2));
        painter.setBrush(face);
        painter.drawRoundedRect(QRectF(key->rect()).adjusted(1, 1, -1, -1), 4, 4);
        if (!key->icon().isNull()) {
            QRect place(QPoint(0, 0), key->iconSize());
            place.moveCenter(key->rect().center());
            key->icon().paint(&painter, place);
        } else {
            painter.setPen(blue);
            painter.drawText(key->rect(), Qt::AlignCenter, key->text());
        }
    }
};

// A property the style sheet reads changed: the widget shows it.
void Restyle(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Calls back on every pointer release anywhere in the application.
class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(QObject* parent, std::function<void()> released)
        : QObject(parent)
        , onRelease(std::move(released))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd)
            onRelease();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onRelease;
};

} // namespace

QWidget* TRace::BuildKeypad()
{
    // Above the dimmed layer rather than on it, and filled with its blue: Qt then paints nothing under it,
    // and while the page slides under the keypad each frame repaints the page and the dimming above it only.
    auto* pad = new QWidget(this);
    pad->setObjectName(QStringLiteral("Keypad"));
    pad->hide();
    pad->setAutoFillBackground(true);
    QPalette blue = pad->palette();
    blue.setColor(QPalette::Window, QColor(0x15, 0x63, 0x9C));
    pad->setPalette(blue);
    // The keys' faces are painted by KeyPainter; the style sheet gives them their border's room.
    pad->setStyleSheet(QStringLiteral("#Keypad QLabel { color: white; } "
                                      "#Keypad QPushButton { border: 2px solid; border-radius: 4px; }"
                                      "#Keypad QLabel[refused=\"true\"] { color: #FFB4A9; }"));
    auto* column = new QVBoxLayout(pad);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        resultLabels[i] = new QLabel(pad);
        resultLabels[i]->setObjectName(QStringLiteral("LabelKeyPadResult%1").arg(i + 1));
        resultLabels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        resultLabels[i]->installEventFilter(this);
        header->addWidget(resultLabels[i]);
    }
    labelComments = new QLabel(QStringLiteral("Order#"), pad);
    labelComments->setObjectName(QStringLiteral("LabelKeyPadComments"));
    labelComments->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    labelComments->installEventFilter(this);
    header->addWidget(labelComments);
    column->addLayout(header);
    editIndicator = new QLabel(QStringLiteral("\u25C6"), pad);
    editIndicator->setStyleSheet(QStringLiteral("color: white;"));
    editIndicator->setFixedHeight(editIndicator->fontMetrics().height());
    column->addWidget(editIndicator);

    keyGrid = new QWidget(pad);
    auto* grid = new QGridLayout(keyGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto makeKey = [&](const QString& label, int row, int col, int span = 1) {
        auto* key = new QPushButton(label, keyGrid);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(key, row, col, 1, span);
        return key;
    };
    for (int d = 1; d <= 9; ++d) {
        auto* key = makeKey(QString::number(d), (d - 1) / 3, (d - 1) % 3);
        key->setProperty("keyText", QString::number(d));
        keys << key;
    }
    // The colon shares its cell with the decimal point.
    auto* dotCell = new QWidget(keyGrid);
    auto* dotRow = new QHBoxLayout(dotCell);
    dotRow->setContentsMargins(0, 0, 0, 0);
    dotRow->setSpacing(4);
    buttonColon = new QPushButton(QStringLiteral(":"), dotCell);
    auto* dot = new QPushButton(QStringLiteral("."), dotCell);
    for (QPushButton* k : { buttonColon, dot }) {
        k->setFocusPolicy(Qt::NoFocus);
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        k->setProperty("keyText", k->text());
        dotRow->addWidget(k);
        keys << k;
    }
    grid->addWidget(dotCell, 3, 0);
    auto* zero = makeKey(QStringLiteral("0"), 3, 1);
    zero->setProperty("keyText", QStringLiteral("0"));
    auto* del = makeKey(QStringLiteral("<"), 3, 2);
    del->setProperty("keyText", QString(Keypad::Backspace));
    keys << zero << del;
    for (QPushButton* key : keys)
        connect(key, &QPushButton::clicked, this,
            [this, key] { KeypadInput(key->property("keyText").toString().at(0)); });

    auto* statusCell = new QWidget(keyGrid);
    auto* statusRow = new QHBoxLayout(statusCell);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    buttonDenominate = new QPushButton(statusCell);
    buttonDenominate->setIcon(QIcon(QPixmap::fromImage(ToolIcons::Trash(32, QColor(0x15, 0x63, 0x9C)))));
    buttonDenominate->setIconSize(QSize(28, 28));
    buttonDenominate->setToolTip(QStringLiteral("Denominate"));
    buttonStatus = new QPushButton(QStringLiteral("Status"), statusCell);
    for (QPushButton* k : { buttonDenominate, buttonStatus }) {
        k->setFocusPolicy(Qt::NoFocus);
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        statusRow->addWidget(k);
    }
    grid->addWidget(statusCell, 4, 0);
    buttonPrev = makeKey(QStringLiteral("Prev"), 4, 1);
    buttonNo = makeKey(QStringLiteral("No Throw"), 4, 2);
    auto* cancel = makeKey(QStringLiteral("Cancel"), 5, 0);
    buttonNext = makeKey(QStringLiteral("Next"), 5, 1);
    auto* ok = makeKey(QStringLiteral("OK"), 5, 2);
    connect(buttonPrev, &QPushButton::clicked, this, &TRace::ButtonPrevClick);
    connect(buttonNext, &QPushButton::clicked, this, &TRace::ButtonNextClick);
    connect(buttonNo, &QPushButton::clicked, this, &TRace::ButtonNoClick);
    connect(buttonDenominate, &QPushButton::clicked, this, &TRace::ButtonDenominateClick);
    connect(cancel, &QPushButton::clicked, this, &TRace::ButtonCancelEditClick);
    connect(ok, &QPushButton::clicked, this, &TRace::ButtonFinishEditClick);
    connect(buttonStatus, &QPushButton::clicked, this, [this] {
        comboBoxStatus->setGeometry(
            QRect(buttonStatus->mapTo(comboBoxStatus->parentWidget(), QPoint(0, 0)), buttonStatus->size()));
        comboBoxStatus->showPopup();
    });
    column->addWidget(keyGrid, 1, Qt::AlignHCenter);

    // A pressed key stays light blue until the pointer is released anywhere, then every key is white.
    auto* painter = new KeyPainter(pad);
    for (QPushButton* key : keyGrid->findChildren<QPushButton*>()) {
        key->installEventFilter(painter);
        connect(key, &QPushButton::pressed, this, [this, key] { LightKey(key); });
    }
    releaseWatcher = new ReleaseWatcher(this, [this] { UnlightKeys(); });

    comboBoxStatus = new QComboBox(pad);
    comboBoxStatus->setObjectName(QStringLiteral("ComboBoxStatus"));
    comboBoxStatus->setFocusPolicy(Qt::NoFocus);
    UseFingerRows(comboBoxStatus);
    // Never shown itself: the Status key opens its list in the key's place.
    comboBoxStatus->hide();
    connect(comboBoxStatus, &QComboBox::currentIndexChanged, this, &TRace::ComboBoxStatusChange);
    return pad;
}

void TRace::OpenKeypad(CardState& card, int column)
{
    OpenKeypad(TListBoxResults::Of(card), column);
}

void TRace::OpenKeypad(TListBoxResults* row, int column)
{
    if (!row || !row->IsValid())
        return;
    const bool wasOpen = keypadOpen;
    keypadOpen = true;
    PageOffset(0);
    editRow = row;
    CardState& s = row->State();
    editBuffer.Open(column < 3 ? s.result->fieldResult(column) : QString(), column, TimeEvent(row));
    const bool single = s.SingleResult();
    resultLabels[0]->setVisible(!single);
    resultLabels[2]->setVisible(!single);
    for (int i = 0; i < 3; ++i)
        resultLabels[i]->setText(s.ShownFieldText(i));
    labelComments->setText(s.result->comments.isEmpty() ? QStringLiteral("Order#") : s.result->comments);
    buttonStatus->show();
    buttonNo->show();
    if (wasOpen) {
        ScrollRowAboveKeypad();
    } else {
        buttonColon->setVisible(TimeEvent(row));
        layoutKeypadParent->show();
        layoutKeypadParent->raise();
        keypad->show();
        keypad->raise();
        layoutConfirmEntry->raise();
        layoutProgress->raise();
        FormResize();
        MoveKeypad(true);
    }
    HighlightColumn(column);
    if (column == Keypad::CommentColumn) {
        buttonStatus->hide();
        buttonNo->hide();
    }
    const int index = nominatedList->IndexOf(row);
    buttonPrev->setText(index == 0 ? QStringLiteral("Last") : QStringLiteral("Prev"));
    buttonNext->setText(
        index == nominatedList->Count() - 1 ? QStringLiteral("First") : QStringLiteral("Next"));
    ShowStatusItems();
}

void TRace::HighlightColumn(int column)
{
    StopGlow();
    QLabel* labels[] = { resultLabels[0], resultLabels[1], resultLabels[2], labelComments };
    for (int i = 0; i < 4; ++i)
        labels[i]->setContentsMargins(0, 0, 0, i == column ? 15 : 0);
    QLabel* target = labels[std::clamp(column, 0, 3)];
    auto* glow = new LabelGlow(target, Qt::white, 18);
    target->setGraphicsEffect(glow);
    glowPulse = Animate::Pulse(this, 0.0, 1.0, 500, [glow](qreal value) { glow->SetStrength(value); });
    if (glowPulse)
        glowPulse->start(QAbstractAnimation::DeleteWhenStopped);
    PositionEditIndicator(true);
}

void TRace::StopGlow()
{
    if (glowPulse)
        glowPulse->stop();
    for (QLabel* label : { resultLabels[0], resultLabels[1], resultLabels[2], labelComments })
        label->setGraphicsEffect(nullptr);
}

void TRace::PositionEditIndicator(bool animate)
{
    const int column = editBuffer.Column();
    QLabel* target = column < 3 ? resultLabels[std::clamp(column, 0, 2)] : labelComments;
    keypad->layout()->activate();
    const int left = std::max(0,
        target->x() + target->width() / 2
            - editIndicator->fontMetrics().horizontalAdvance(editIndicator->text()) / 2);
    Animate::Stop(indicatorSlide);
    indicatorSlide = Animate::Tween(this, editIndicator->contentsMargins().left(), left, animate ? 200 : 0,
        QEasingCurve::Linear,
        [this](qreal value) { editIndicator->setContentsMargins(qRound(value), 0, 0, 0); });
}

void TRace::LightKey(QPushButton* key)
{
    if (litKeys.isEmpty())
        qApp->installEventFilter(releaseWatcher);
    if (!litKeys.contains(key))
        litKeys << key;
    key->setProperty("lit", true);
    key->update();
}

void TRace::UnlightKeys()
{
    if (litKeys.isEmpty())
        return;
    qApp->removeEventFilter(releaseWatcher);
    for (QPushButton* key : std::exchange(litKeys, {})) {
        key->setProperty("lit", false);
        key->update();
    }
}

void TRace::ShowStatusItems()
{
    statusChangeOff = true;
    const CardState& s = editRow->State();
    statusItems = Keypad::StatusItems(s.Category());
    comboBoxStatus->clear();
    for (const auto& item : statusItems)
        comboBoxStatus->addItem(item.text);
    buttonNo->setText(Keypad::FoulKeyLabel(s.Category(), s.Status()));
    comboBoxStatus->setCurrentIndex(Keypad::StatusIndex(statusItems, s.Status()));
    statusChangeOff = false;
}

QString TRace::FoulKeyText() const
{
    return buttonNo->text();
}

QString TRace::StatusText() const
{
    return comboBoxStatus->currentText();
}

void TRace::MoveKeypad(bool open)
{
    const int padHeight = height() / 2;
    // While the keypad moves, a tap is aimed at where things will be. A press reaching the window ends the
    // slide before it is handed on (SettleAnimations); one that reaches the dimmed layer on the way up all
    // the same ends it there and goes to the key at its resting place (KeypadTap). On the way down the
    // layer lets taps through to the list the official is going back to.
    layoutKeypadParent->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    keypad->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Animate::Stop(keypadSlide);
    if (open) {
        keypad->move(0, height());
        keypadSlide
            = Animate::Slide(keypad, QPoint(0, height() - padHeight), 400, QEasingCurve::InOutSine, [this] {
                  keypad->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                  ScrollRowAboveKeypad();
              });
    } else {
        keypadSlide = Animate::Slide(keypad, QPoint(0, height()), 300, QEasingCurve::InBack, [this] {
            if (!keypadOpen) {
                HideKeypadLayer();
                StopGlow();
            }
        });
    }
}

void TRace::HideKeypadLayer()
{
    layoutKeypadParent->hide();
    keypad->hide();
}

void TRace::ScrollRowAboveKeypad()
{
    if (!editRow || !nominatedList)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!editRow || !nominatedList || !keypadOpen)
        return;
    // The page lifts (at most by the keypad's height, so that nothing shows below it) until the row's
    // bottom meets the keypad's top; what the lift cannot cover the list scrolls. Measured at rest.
    QScrollBar* bar = nominatedScroll->verticalScrollBar();
    const int padHeight = height() / 2;
    const int keypadTop = height() - padHeight;
    const int rowTop = TopBarHeight + editRow->mapTo(layoutMain, QPoint(0, 0)).y();
    const int viewTop = TopBarHeight + nominatedScroll->viewport()->mapTo(layoutMain, QPoint(0, 0)).y();
    const int rowBottom = rowTop + std::min(editRow->height(), TListBoxResults::CollapsedHeight);
    const int need = rowBottom - keypadTop;
    int scroll = need - std::clamp(need, 0, padHeight);
    if (need < 0 && rowTop < viewTop)
        scroll = rowTop - viewTop;
    const int newScroll = std::clamp(bar->value() + scroll, bar->minimum(), bar->maximum());
    SlidePage(std::clamp(need - (newScroll - bar->value()), 0, padHeight), newScroll);
}

void TRace::ScrollPageBack()
{
    SlidePage(0, nominatedScroll->verticalScrollBar()->value());
}

void TRace::SlidePage(int lift, int scroll)
{
    if (pageSlide)
        pageSlide->stop();
    pageLift = lift;
    QScrollBar* bar = nominatedScroll->verticalScrollBar();
    const QPoint to(0, TopBarHeight - lift);
    const QPoint from = layoutMain->pos();
    const int fromScroll = bar->value();
    pageSlide = Animate::Tween(
        this, 0, 1, 200, QEasingCurve::InOutSine, [this, bar, from, to, fromScroll, scroll](qreal t) {
            layoutMain->move(from + (to - from) * t);
            bar->setValue(fromScroll + qRound((scroll - fromScroll) * t));
        });
}

bool TRace::PageSliding() const
{
    return pageSlide && pageSlide->state() == QAbstractAnimation::Running;
}

void TRace::KeypadInput(QChar key)
{
    if (!keypadOpen || !editRow)
        return;
    const bool taken = editBuffer.Input(key);
    const int column = editBuffer.Column();
    QLabel* label = column == Keypad::CommentColumn ? labelComments : resultLabels[column];
    if (column == Keypad::CommentColumn)
        editRow->SetComment(editBuffer.Text());
    ShowKeyLabel(label, editBuffer.Text());
    if (!taken)
        FlashRefused(key, label);
}

void TRace::FlashRefused(QChar key, QLabel* label)
{
    EndRefusedFlash();
    refusedShown << label;
    for (QPushButton* k : keys)
        if (k->property("keyText").toString() == QString(key))
            refusedShown << k;
    for (QWidget* w : refusedShown) {
        w->setProperty("refused", true);
        Restyle(w);
    }
    refusedFlash = Animate::Tween(
        this, 0, 1, 400, QEasingCurve::Linear, [](qreal) {}, [this] { EndRefusedFlash(); });
}

void TRace::EndRefusedFlash()
{
    Animate::Stop(refusedFlash);
    for (QWidget* w : std::exchange(refusedShown, {})) {
        w->setProperty("refused", false);
        Restyle(w);
    }
}

void TRace::WhenKeptAsTyped(std::function<void()> proceed)
{
    if (!editRow || editBuffer.Column() == Keypad::CommentColumn || !editBuffer.DigitRefused()) {
        proceed();
        return;
    }
    const CardState& s = editRow->State();
    AskInOverlay(Keypad::RefusedKeyText(s.member ? s.member->firstname : QString(), editBuffer.Text()),
        [this, proceed = std::move(proceed)](bool keep) {
            editBuffer.KeepAsItReads();
            if (keep && keypadOpen && editRow)
                proceed();
        });
}

void TRace::ShowKeyLabel(QLabel* label, const QString& text)
{
    label->setText(text);
    QFont keyFont = label->font();
    keyFont.setPixelSize(21);
    label->setFont(keyFont);
    UtilitiesUi::FitTextToWidth(label);
}

void TRace::CommitEdit()
{
    // A status chosen from the list reached the row when it was chosen. Writing the list's item again
    // would undo what the row derived since (a kept value's "OK") and log a change nobody made.
    StoreTyped();
}

void TRace::StoreTyped()
{
    // A slot the official did not type in keeps its value: storing it again could ask about a result
    // nobody entered.
    if (!editRow || editBuffer.Column() == Keypad::CommentColumn || !editBuffer.Typed())
        return;
    editBuffer.MarkStored();
    CardState& s = editRow->State();
    if (s.Status() == QLatin1String("DNF") && s.IsValidEntry(editBuffer.Text())) {
        const QString name = s.member ? s.member->firstname : QString();
        if (Prompts::Ask(Keypad::RecordFinishText(name, editBuffer.Text())) != PromptButton::Yes) {
            // The slot goes on showing what it holds.
            ShowKeyLabel(resultLabels[editBuffer.Column()], s.ShownFieldText(editBuffer.Column()));
            return;
        }
        s.ChooseStatus(QStringLiteral("OK"));
        ShowStatusItems();
    }
    s.SetFieldResult(editBuffer.Text(), editBuffer.Column());
}

void TRace::CloseKeypad()
{
    keypadOpen = false;
    ScrollPageBack();
    MoveKeypad(false);
    RecomputePlaces();
}

void TRace::ButtonFinishEditClick()
{
    WhenKeptAsTyped([this] {
        CommitEdit();
        CloseKeypad();
    });
}

void TRace::ButtonCancelEditClick()
{
    CloseKeypad();
}

void TRace::Walk(int step, int removedAt)
{
    // The held save tells a failure of the audit log with its own, in one message.
    const AuditLog::ReportHold tellWithTheSave;
    saveHeld = true;
    WalkOn(step, removedAt);
    saveHeld = false;
    if (std::exchange(saveDue, false))
        SaveResults();
}

void TRace::WalkOn(int step, int removedAt)
{
    // A walk at speed does not wait for the page: the slide jumps to its end, so the next row is measured
    // at rest and no commit is lost.
    Animate::Complete(pageSlide);
    CommitEdit();
    if (!editRow || !nominatedList) {
        CloseKeypad();
        return;
    }
    std::vector<bool> visible;
    for (int i = 0; i < nominatedList->Count(); ++i)
        visible.push_back(!nominatedList->At(i)->isHidden());
    const int found = removedAt >= 0 ? Nominations::NextAfterRemoval(visible, removedAt)
                                     : Keypad::WalkRows(visible, nominatedList->IndexOf(editRow), step);
    if (found < 0) {
        CloseKeypad();
        return;
    }
    TListBoxResults* next = nominatedList->At(found);
    const int column = editBuffer.Column();
    next->SetExpanded(true, false);
    if (next != editRow)
        editRow->SetExpanded(false, false);
    // Opening on it slides the page and scrolls the list to it.
    OpenKeypad(next, column);
}

void TRace::ButtonNextClick()
{
    WhenKeptAsTyped([this] { Walk(1); });
}

void TRace::ButtonPrevClick()
{
    WhenKeptAsTyped([this] { Walk(-1); });
}

void TRace::LabelClick(int column)
{
    if (!keypadOpen || !editRow || column == editBuffer.Column())
        return;
    WhenKeptAsTyped([this, column] {
        CommitEdit();
        OpenKeypad(editRow, column);
    });
}

void TRace::ComboBoxStatusChange(int index)
{
    if (statusChangeOff || !editRow || index < 0 || index >= static_cast<int>(statusItems.size()))
        return;
    CardState& s = editRow->State();
    const QString code = statusItems[static_cast<size_t>(index)].code;
    if (code == QLatin1String("DNS") && s.HoldsResult()) {
        // Not starting and a result contradict each other: the result goes, or nothing changes.
        const QString name = s.member ? s.member->firstname : QString();
        if (Prompts::Ask(Keypad::ClearForDidNotStartText(name)) != PromptButton::Yes) {
            ShowStatusItems();
            return;
        }
        s.MarkDidNotStart();
        editBuffer.Open(QString(), editBuffer.Column(), TimeEvent(editRow));
        for (int i = 0; i < 3; ++i)
            resultLabels[i]->setText(s.ShownFieldText(i));
        ShowStatusItems();
        return;
    }
    s.ChooseStatus(code);
    if (s.Category() == QLatin1String("running"))
        buttonNo->setText(Keypad::FoulKeyNextLabel(s.Status()));
    StoreTyped();
}

void TRace::ButtonNoClick()
{
    if (!editRow)
        return;
    CardState& s = editRow->State();
    const QString category = s.Category();
    if (category == QLatin1String("throwing")) {
        editBuffer.SetText(QStringLiteral("No Throw"));
    } else if (category == QLatin1String("jumping")) {
        editBuffer.SetText(QStringLiteral("No Jump"));
    } else {
        const QString status = Keypad::FoulKeyStatus(buttonNo->text());
        statusChangeOff = true;
        const int item = Keypad::StatusIndexOfCode(statusItems, status);
        if (item >= 0)
            comboBoxStatus->setCurrentIndex(item);
        statusChangeOff = false;
        s.ChooseStatus(status);
        buttonNo->setText(Keypad::FoulKeyNextLabel(status));
        StoreTyped();
    }
    if (editBuffer.Column() < Keypad::CommentColumn)
        ShowKeyLabel(resultLabels[editBuffer.Column()], editBuffer.Text());
}

void TRace::ConfirmUnexpectedResult(
    bool higher, const QString& firstname, const QString& resultText, std::function<void(bool)> answer)
{
    AskInOverlay(Keypad::UnexpectedResultText(higher, firstname, resultText), std::move(answer));
}

void TRace::AskInOverlay(const QString& question, std::function<void(bool)> answer)
{
    labelConfirmEntry->setText(question);
    confirmCallback = std::move(answer);
    layoutConfirmEntry->setGeometry(rect());
    Animate::Fade(layoutConfirmEntry, true, 300);
}

bool TRace::ConfirmShown() const
{
    return Animate::FadeShown(layoutConfirmEntry);
}

void TRace::ButtonConfirmEntryClick()
{
    AnswerConfirmation(true);
}

void TRace::ButtonCancelEntryClick()
{
    AnswerConfirmation(false);
}

void TRace::AnswerConfirmation(bool confirmed)
{
    auto answer = std::move(confirmCallback);
    confirmCallback = nullptr;
    Animate::Fade(layoutConfirmEntry, false, 300);
    if (answer)
        answer(confirmed);
}

bool TRace::event(QEvent* event)
{
    // Tab and Shift+Tab walk the rows instead of moving focus while the keypad or a question is open.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (keypadOpen || ConfirmShown())) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TRace::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Back) {
        if (CRsShown())
            LabelCRsClick();
        else if (ConfirmShown())
            ButtonCancelEntryClick();
        else if (!ProgressShown())
            ButtonBackClick();
        return;
    }
    if (ConfirmShown()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ButtonConfirmEntryClick();
        else if (key == Qt::Key_Escape)
            ButtonCancelEntryClick();
        return;
    }
    if (!keypadOpen || !editRow) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int column = editBuffer.Column();
    switch (key) {
    case Qt::Key_Backspace:
        KeypadInput(Keypad::Backspace);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        shift ? ButtonPrevClick() : ButtonNextClick();
        return;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        ButtonPrevClick();
        return;
    case Qt::Key_Down:
        ButtonNextClick();
        return;
    case Qt::Key_Escape:
        ButtonCancelEditClick();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Only through the columns the card shows, so that no value lands in a hidden one.
        const int next
            = Keypad::StepColumn(column, key == Qt::Key_Left ? -1 : 1, editRow->State().SingleResult());
        if (next >= 0)
            WhenKeptAsTyped([this, next] {
                CommitEdit();
                OpenKeypad(editRow, next);
            });
        return;
    }
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && Keypad::IsKeypadKey(text.at(0)) && key != Qt::Key_Delete)
        KeypadInput(text.at(0));
}

void TRace::LayoutKeypad()
{
    const int w = width();
    const int h = height();
    const int padHeight = h / 2;
    layoutKeypadParent->setGeometry(rect());
    keypad->resize(w, padHeight);
    if (keypadOpen)
        keypad->move(0, h - padHeight);
    // Inside the keypad's margins, so the outer keys keep their borders at every width.
    const QMargins margins = keypad->layout()->contentsMargins();
    const int gridWidth = std::min(w - margins.left() - margins.right(), padHeight * 3 / 2);
    keyGrid->setFixedWidth(gridWidth);
    int labelWidth = std::min(100, gridWidth / 3);
    int commentWidth = std::min(100, w - 10 - 3 * labelWidth);
    if (commentWidth < 20) {
        labelWidth = std::min(60, gridWidth / 4);
        commentWidth = std::min(60, w - 10 - 3 * labelWidth);
    }
    for (QLabel* l : resultLabels)
        l->setFixedWidth(labelWidth);
    labelComments->setFixedWidth(std::max(0, commentWidth));
    buttonColon->setFixedWidth(std::max(10, gridWidth / 6 - 8));
    buttonDenominate->setFixedWidth(std::max(10, gridWidth / 6 - 8));
    QFont keyFont = font();
    keyFont.setPixelSize(21);
    for (QPushButton* k : keyGrid->findChildren<QPushButton*>())
        k->setFont(keyFont);
    for (QLabel* l : resultLabels)
        l->setFont(keyFont);
    labelComments->setFont(keyFont);
    FitKeyLabels();
    if (keypadOpen)
        PositionEditIndicator(false);
}

int TRace::HeaderColumn(const QObject* label) const
{
    for (int i = 0; i < 3; ++i)
        if (label == resultLabels[i])
            return i;
    return label == labelComments ? Keypad::CommentColumn : -1;
}

bool TRace::KeypadTap(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && HeaderColumn(watched) >= 0) {
        LabelClick(HeaderColumn(watched));
        return true;
    }
    // Only a tap on the dimmed area above the keypad finishes the edit: a near-miss between keys, on the
    // keypad's margins or on a header label reaches the keypad and ends there.
    if (watched == layoutKeypadParent && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QRect resting(0, height() - keypad->height(), keypad->width(), keypad->height());
        if (!resting.contains(at)) {
            ButtonFinishEditClick();
            return true;
        }
        // A tap aimed at the keypad before it has slid up: the slide ends at once and what lies at the tap's
        // place on the keypad at rest takes it.
        if (keypadOpen && Animate::Complete(keypadSlide)) {
            QWidget* target = keypad->childAt(keypad->mapFrom(this, layoutKeypadParent->mapTo(this, at)));
            if (auto* key = qobject_cast<QPushButton*>(target))
                key->click();
            else if (HeaderColumn(target) >= 0)
                LabelClick(HeaderColumn(target));
        }
        return true;
    }
    return false;
}

void TRace::FitKeyLabels()
{
    keypad->layout()->activate();
    keyGrid->layout()->activate();
    for (QPushButton* k : keyGrid->findChildren<QPushButton*>())
        UtilitiesUi::FitTextToWidth(k);
    for (QLabel* l : resultLabels)
        UtilitiesUi::FitTextToWidth(l);
    UtilitiesUi::FitTextToWidth(labelComments);
}
