#include "app/ApplicationEntry.h"
#include "app/Forms.h"
#include "events/ChangeDatePanel.h"
#include "events/DownloadScheduler.h"
#include "events/EventForm.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "events/EventSummary.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualNominationsPanel.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "events/SelectionBar.h"
#include "feedback/FeedbackForm.h"
#include "login/MainForm.h"
#include "manual/RaceManualForm.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "platform/ui/MessageBoxPrompts.h"
#include "results/HeightSelector.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/TieDialog.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/ui/LogForm.h"
#include "tests/support/AttemptMarks.h"
#include "tests/support/ServiceFixture.h"
#include "widgets/ScreenNavigation.h"
#include "widgets/TapAreas.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <climits>
#include <cmath>

// Every screen and overlay, driven through its own code at a phone's and a desktop's size, measured as a
// finger meets it: what takes taps is at least 40 px each way, every label's text fits, nothing hangs out of
// its window.
namespace {
constexpr int SmallestTap = 40;

QString NameOf(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    return name;
}

QString SizeText(const QRect& r)
{
    return QStringLiteral("%1x%2").arg(r.width()).arg(r.height());
}

// A widget inside a scrolled view may lie beyond the window; only the view itself has to fit.
bool InsideScrolledView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

bool TakesTapsThroughHook(const QWidget* w)
{
    for (const QObject* child : w->children())
        if (const auto* hook = dynamic_cast<const EventScreenWidgets::EventHook*>(child))
            if (hook->Type() == QEvent::MouseButtonPress || hook->Type() == QEvent::MouseButtonRelease)
                return true;
    return false;
}

// What a finger can hit on the widget, in its own coordinates.
QList<QRect> TapAreasOf(const QWidget* w)
{
    if (const auto* source = dynamic_cast<const TapAreaSource*>(w))
        return source->TapAreas();
    // A plain check box or radio button takes the tap on its box and text only, not on the rest of it.
    const bool check = qobject_cast<const QCheckBox*>(w);
    if (check || qobject_cast<const QRadioButton*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        return { button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option, button) };
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
        QList<QRect> tabs;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i))
                tabs << bar->tabRect(i);
        return tabs;
    }
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return { w->rect() };
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w); edit && !edit->isReadOnly())
        return { w->rect() };
    if (const auto* edit = qobject_cast<const QTextEdit*>(w); edit && !edit->isReadOnly())
        return { w->rect() };
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w);
        view && view->selectionMode() != QAbstractItemView::NoSelection && view->model()) {
        // The view, and each row or cell that is in sight.
        QList<QRect> areas { view->rect() };
        const QRect sight = view->viewport()->rect();
        const QPoint offset = view->viewport()->mapTo(view, QPoint(0, 0));
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QRect cell = view->visualRect(model->index(row, column, view->rootIndex()));
                if (cell.isValid() && sight.intersects(cell)
                    && (model->flags(model->index(row, column, view->rootIndex())) & Qt::ItemIsEnabled))
                    areas << cell.translated(offset);
            }
        return areas;
    }
    if (TakesTapsThroughHook(w))
        return { w->rect() };
    return {};
}

// Below this a text cannot be read at arm's length.
constexpr int SmallestTextPixels = 9;

// Why a label's text does not fit it or cannot be read, or nothing.
QString TextFault(const QLabel* label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return {};
    if (label->fontInfo().pixelSize() < SmallestTextPixels)
        return QStringLiteral("is %1 px high").arg(label->fontInfo().pixelSize());
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            return QStringLiteral("wraps to %1 px in %2")
                .arg(label->heightForWidth(label->width()))
                .arg(SizeText(room));
        return {};
    }
    const QSize needed = label->sizeHint();
    if (needed.width() > label->width() || needed.height() > label->height())
        return QStringLiteral("needs %1x%2, has %3")
            .arg(needed.width())
            .arg(needed.height())
            .arg(SizeText(label->rect()));
    return {};
}

// Why a button's caption is cut, or nothing.
QString TextFault(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return {};
    int needed = 0;
    if (button->hasHeightForWidth()) {
        if (button->heightForWidth(button->width()) > button->height())
            return QStringLiteral("wraps to %1 px, has %2")
                .arg(button->heightForWidth(button->width()))
                .arg(button->height());
        return {};
    }
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        needed = button->sizeHint().width();
    else
        needed = button->fontMetrics().horizontalAdvance(button->text())
            + (button->icon().isNull() ? 0 : button->iconSize().width() + 4) + 4;
    if (needed > button->width())
        return QStringLiteral("needs %1 px wide, has %2").arg(needed).arg(button->width());
    return {};
}

QStringList LayoutFaults(QWidget* window)
{
    QStringList faults;
    const QRect bounds = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!InsideScrolledView(w, window) && !bounds.contains(placed)
            && (w->parentWidget() == window || !InsideScrolledView(w->parentWidget(), window))) {
            const QWidget* parent = w->parentWidget();
            const QRect parentPlaced(parent->mapTo(window, QPoint(0, 0)), parent->size());
            if (parent == window || bounds.contains(parentPlaced))
                faults << QStringLiteral("%1 lies outside the window at (%2,%3) %4")
                              .arg(NameOf(w))
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(SizeText(placed));
        }
        if (w->isEnabled())
            for (const QRect& area : TapAreasOf(w))
                if (area.width() < SmallestTap || area.height() < SmallestTap)
                    faults << QStringLiteral("%1 takes taps on %2").arg(NameOf(w), SizeText(area));
        if (const auto* label = qobject_cast<const QLabel*>(w))
            if (const QString fault = TextFault(label); !fault.isEmpty())
                faults << QStringLiteral("%1 text %2").arg(NameOf(w), fault);
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            if (const QString fault = TextFault(button); !fault.isEmpty())
                faults << QStringLiteral("%1 caption %2").arg(NameOf(w), fault);
    }
    return faults;
}

// Below this a text cannot be read at arm's length, whoever paints it.
constexpr qreal SmallestPaintedText = 11;

// Every text a window paints, as its painter draws it: the labels' and buttons' texts, and those that cards,
// rows and list items paint themselves, each with the height of its font on the screen.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        qreal pixels;
    };

    explicit TextRecorder(QSize size)
        : size(size)
        , engine(this)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }

    QList<Text> texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            return size.width() * 254 / 960;
        case PdmHeightMM:
            return size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return Dpi;
        }
    }

private:
    static constexpr int Dpi = 96;

    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device)
            : QPaintEngine(AllFeatures)
            , device(device)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawRects(const QRect*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawLines(const QLine*, int) override { }
        void drawEllipse(const QRectF&) override { }
        void drawEllipse(const QRect&) override { }
        void drawPoints(const QPointF*, int) override { }
        void drawPoints(const QPoint*, int) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            const QFont font = item.font();
            qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * Dpi / 72;
            if (const QPainter* p = painter())
                pixels *= std::sqrt(std::abs(p->combinedTransform().determinant()));
            device->texts << Text { item.text(), pixels };
        }
        Type type() const override { return User; }

    private:
        TextRecorder* device;
    };

    QSize size;
    mutable Engine engine;
};

// The texts a window paints too small to read, or cut short.
QStringList PaintedTextFaults(QWidget* window)
{
    TextRecorder recorder(window->size());
    window->render(&recorder);
    QStringList faults;
    for (const TextRecorder::Text& painted : std::as_const(recorder.texts)) {
        if (painted.text.trimmed().isEmpty())
            continue;
        if (painted.pixels < SmallestPaintedText)
            faults << QStringLiteral("\"%1\" is painted %2 px high").arg(painted.text).arg(painted.pixels);
        if (painted.text.contains(QChar(0x2026)))
            faults << QStringLiteral("\"%1\" is cut short").arg(painted.text);
    }
    return faults;
}

void SaveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ARDENTA_LAYOUT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Painter warnings mean a picture or an effect painted on nothing.
QStringList painterWarnings;
QtMessageHandler previousHandler = nullptr;

void CatchPainterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QPainter")) || message.contains(QLatin1String("Painter not active")))
        painterWarnings << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

TListBoxResults* FirstShownCard()
{
    for (TListBoxResults* card : Race->NominatedRows())
        if (card->isVisible())
            return card;
    return nullptr;
}

// The attempt marks that the cards paint, measured by looking and tapping rather than by the cards' own word,
// on every card whose status column is in sight. The cards share one layout: a finger's reach is measured on
// the first of them (every tap places the field and saves it), the others are looked at and tapped once.
QStringList AttemptFaults(QWidget* window)
{
    QStringList faults;
    bool measured = false;
    for (TListBoxResults* card : window->findChildren<TListBoxResults*>()) {
        if (!card->isVisible() || !card->State().AttemptMode())
            continue;
        // Cards scrolled out of the list's sight are not measured.
        const QRect status(card->width() * 2 / 3, card->height() / 2, card->width() / 3, card->height() / 2);
        if (!card->visibleRegion().contains(status))
            continue;
        for (const QString& fault : AttemptMarks::Faults(card, !measured))
            faults << QStringLiteral("card \"%1\" %2").arg(card->State().IDNameText(), fault);
        measured = true;
    }
    return faults;
}

// The suite shares the screens out among runs of this test side by side (ARDENTA_TEST_SHARE "k/n", k from 1):
// together they are by far its longest test. Without a share every screen is checked.
bool InThisShare(int row)
{
    const QStringList share = qEnvironmentVariable("ARDENTA_TEST_SHARE").split(QLatin1Char('/'));
    bool whole = false;
    bool parts = false;
    const int k = share.value(0).toInt(&whole);
    const int n = share.value(1).toInt(&parts);
    return share.size() != 2 || !whole || !parts || n < 1 || row % n == k - 1;
}

bool WaitForEvents()
{
    return QTest::qWaitFor(
        [] {
            return Events->isVisible() && !Events->LayoutProgress->isVisible()
                && Events->ListBox->count() > 0;
        },
        20000);
}

TListBoxEvents* EventOrderItem(const QString& eventType)
{
    for (int i = 0; i < Events->ListBox->count(); ++i)
        if (auto* item = qobject_cast<TListBoxEvents*>(Events->ListBox->itemWidget(Events->ListBox->item(i))))
            if (item->Event()->eventType == eventType)
                return item;
    return nullptr;
}

void TypeOnKeypad(const QString& keys)
{
    for (QChar key : keys)
        Race->KeypadInput(key);
}

// A result typed on the first row's keypad and taken, as an official would.
void RecordOnFirstRow()
{
    Race->OpenKeypad(Race->NominatedRows().first(), 0);
    TypeOnKeypad(QStringLiteral("1525"));
    Race->ButtonFinishEditClick();
    if (Race->ConfirmShown())
        Race->ButtonConfirmEntryClick();
}

// Opens the event's results screen as a tap on its Event Order item does.
bool OpenRace(const QString& eventType)
{
    Events->TabControl->setCurrentIndex(TEvents::TabEventOrderIndex);
    TListBoxEvents* item = EventOrderItem(eventType);
    if (!item)
        return false;
    QTest::mouseClick(item, Qt::LeftButton);
    Events->Scheduler().Tick();
    return QTest::qWaitFor([] { return Race->isVisible() && !Race->Busy(); }, 20000);
}
// A finger's drag up a view, handed to the view's touch scrolling as a touch screen hands it on (a press,
// moves 20 ms apart and a release); then the flick that follows it runs out. False when the view does not
// scroll by touch.
bool DragUp(QAbstractScrollArea* view, int distance)
{
    QWidget* viewport = view->viewport();
    if (!QScroller::hasScroller(viewport))
        return false;
    QScroller* scroller = QScroller::scroller(viewport);
    const QPointF from(viewport->width() / 2.0, viewport->height() - 20.0);
    qint64 time = 0;
    scroller->handleInput(QScroller::InputPress, from, time);
    for (int step = 1; step <= 10; ++step)
        scroller->handleInput(QScroller::InputMove, from - QPointF(0, distance * step / 10.0), time += 20);
    scroller->handleInput(QScroller::InputRelease, from - QPointF(0, distance), time += 20);
    return QTest::qWaitFor([scroller] { return scroller->state() == QScroller::Inactive; });
}

} // namespace

// Shows each prompt the program raises in the box the application shows it in, measures the box as a
// screen, and answers as the official would close it (OK, or Cancel / No when offered).
class MeasuringPrompts : public PromptResponder {
public:
    explicit MeasuringPrompts(QSize screen)
        : screen(screen)
        , previous(Prompts::Install(this))
    {
    }
    ~MeasuringPrompts() override { Prompts::Install(previous); }

    void ShowMessage(const QString& text) override
    {
        Look(MessageBoxPrompts::Box(text, { PromptButton::OK }, PromptButton::OK, false).get());
    }
    PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) override
    {
        Look(MessageBoxPrompts::Box(text, buttons, defaultButton, true).get());
        for (PromptButton no : { PromptButton::Cancel, PromptButton::No })
            if (buttons.contains(no))
                return no;
        return defaultButton;
    }

    QStringList texts;
    QStringList faults;
    QString shotName;

private:
    void Look(PromptBox* box)
    {
        texts << box->text();
        box->show();
        if (!QTest::qWaitForWindowExposed(box))
            faults << QStringLiteral("the prompt \"%1\" did not show").arg(box->text());
        SaveShot(box, shotName + QStringLiteral("-prompt"));
        faults << LayoutFaults(box);
        faults << PaintedTextFaults(box);
        // A text shorter than the screen is shown whole, not behind a scroll bar.
        if (const auto* area = box->findChild<QScrollArea*>();
            area && area->verticalScrollBar()->maximum() > 0 && box->height() < screen.height() / 2)
            faults << QStringLiteral("the prompt \"%1\" hides part of its text").arg(box->text());
        if (box->width() > screen.width() || box->height() > screen.height())
            faults << QStringLiteral("the prompt is %1 on a %2 screen")
                          .arg(SizeText(box->rect()), SizeText(QRect(QPoint(), screen)));
        // The box stands over the screen the official is looking at, not somewhere else on the display.
        if (const QWidget* inView = ScreenNavigation::CurrentScreen();
            inView && !inView->geometry().contains(box->geometry()))
            faults << QStringLiteral("the prompt stands at %1,%2, outside the screen in view")
                          .arg(box->x())
                          .arg(box->y());
        box->hide();
    }

    QSize screen;
    PromptResponder* previous;
};

class ScreenLayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MeasuringPrompts> measuringPrompts;

    std::unique_ptr<ServiceFixture> forms;
    QSize size;

    // Types the account that sees every event into the login screen, with the password given, and taps
    // Sign In, as a new official would.
    bool TypeSignIn(const QString& password)
    {
        Main->resize(size);
        Main->show();
        if (!QTest::qWaitForWindowExposed(Main))
            return false;
        Main->EditUser->setText(QStringLiteral("superuser"));
        Main->EditPassword->setText(password);
        QTest::mouseClick(Main->ButtonSignIn, Qt::LeftButton);
        return true;
    }

    bool SignIn()
    {
        if (!TypeSignIn(QStringLiteral("Höhe 2 m")) || !WaitForEvents())
            return false;
        Events->resize(size);
        Events->TimerDownload->stop();
        return true;
    }

    // Shows the screen or overlay named and returns its window.
    QWidget* Open(const QString& screen)
    {
        if (screen == QLatin1String("login prompt")) {
            // A mistyped password, told in a message box.
            if (!TypeSignIn(QStringLiteral("Höhe 3 m")))
                return nullptr;
            return QTest::qWaitFor([this] { return !measuringPrompts->texts.isEmpty(); }, 20000) ? Main
                                                                                                 : nullptr;
        }
        if (screen == QLatin1String("login")) {
            Main->resize(size);
            Main->show();
            return QTest::qWaitForWindowExposed(Main) ? Main : nullptr;
        }
        if (!SignIn())
            return nullptr;
        if (screen == QLatin1String("events grouped")) {
            Events->TabControl->setCurrentIndex(TEvents::TabGroupedIndex);
            return Events;
        }
        if (screen == QLatin1String("events order")) {
            Events->TabControl->setCurrentIndex(TEvents::TabEventOrderIndex);
            Events->ListBox->setCurrentRow(0);
            return Events;
        }
        if (screen == QLatin1String("events manual")) {
            Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
            return Events;
        }
        if (screen == QLatin1String("events manual chosen")) {
            // An event picked as a new official would: the picker, its Jumping tab, Long Jump, Select.
            Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
            Events->LayoutSelectEvent->ButtonSelectEventClick();
            Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(2);
            QListWidget* list = Events->LayoutSelectEvent->PickerList(2);
            const QList<QListWidgetItem*> found
                = list->findItems(QStringLiteral("Long Jump"), Qt::MatchExactly);
            if (found.isEmpty())
                return nullptr;
            list->setCurrentItem(found.first());
            Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
            if (!QTest::qWaitFor([] { return Events->TabCustom->LayoutFavouriteEvent->isVisible(); }))
                return nullptr;
            return Events;
        }
        if (screen == QLatin1String("menu")) {
            Events->LayoutMenuPage->ShowMenu();
            return Events;
        }
        if (screen == QLatin1String("change date")) {
            Events->LayoutMenuPage->ShowMenu();
            QTest::mouseClick(Events->LayoutMenuPage->ButtonChangeDate, Qt::LeftButton);
            return Events;
        }
        if (screen == QLatin1String("working day prompt")) {
            // An official without a super user's rights picks a day more than a week back.
            QXData->currentSettings.current_access_level = QStringLiteral("MobileUser");
            Events->LayoutChangeDate->ShowChangeDate();
            Events->LayoutChangeDate->DateEdit->setDate(Clock::Now().date().addDays(-10));
            QTest::mouseClick(Events->LayoutChangeDate->LayoutDateConfirm, Qt::LeftButton);
            return measuringPrompts->texts.isEmpty() ? nullptr : Events;
        }
        if (screen == QLatin1String("calendar")) {
            Events->LayoutChangeDate->ShowChangeDate();
            Events->LayoutChangeDate->ButtonDateChangeClick();
            return Events;
        }
        if (screen == QLatin1String("picker")) {
            Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
            Events->LayoutSelectEvent->ButtonSelectEventClick();
            return Events;
        }
        if (screen == QLatin1String("support panel")) {
            Events->ButtonBackupClick();
            return Events;
        }
        if (screen == QLatin1String("log viewer")) {
            // A morning's changes of one competitor, with the long lines a status change and an edited time
            // make.
            const auto member = QXData->memberList.IsEmpty() ? nullptr : QXData->memberList.At(0);
            if (!member)
                return nullptr;
            const QString event = QStringLiteral("100m Sprint Heat Final");
            TQXLog::LogNewResult(event, member->memberID, 1, QStringLiteral("OK"), QStringLiteral("00:15.65"),
                QStringLiteral("00:15.65"));
            TQXLog::LogEditResult(event, member->memberID, 1, QStringLiteral("OK"),
                QStringLiteral("00:15.65"), QStringLiteral("00:15.75"), QStringLiteral("00:15.75"));
            TQXLog::LogEditStatus(
                event, member->memberID, QStringLiteral("Did Not Start"), QStringLiteral("Did Not Finish"));
            QXLog->resize(size);
            Events->LayoutMenuPage->ButtonLogsClick();
            return QTest::qWaitForWindowExposed(QXLog) ? QXLog : nullptr;
        }
        if (screen == QLatin1String("feedback")) {
            Feedback->resize(size);
            Feedback->ShowForm();
            return QTest::qWaitForWindowExposed(Feedback) ? Feedback : nullptr;
        }
        if (screen == QLatin1String("manual screen")) {
            RaceManual->resize(size);
            RaceManual->show();
            RaceManual->OpenManual(QXData->GetEvent(QStringLiteral("Long Jump")), QStringLiteral("Heat"));
            return QTest::qWaitForWindowExposed(RaceManual) ? RaceManual : nullptr;
        }
        const QString event
            = screen.startsWith(QLatin1String("high jump")) || screen == QLatin1String("tie dialog")
            ? QStringLiteral("High Jump")
            : screen.startsWith(QLatin1String("field")) ? QStringLiteral("Long Jump")
                                                        : QStringLiteral("100m");
        Race->resize(size);
        if (screen == QLatin1String("tie dialog"))
            QXData->currentSettings.simpleHJ = true;
        if (!OpenRace(event))
            return nullptr;
        Race->resize(size);
        // A high jump opens on the height selector; its first height puts the attempt marks on the cards.
        HeightSelector* selector = Race->HeightSelectorWidget();
        if (event == QLatin1String("High Jump") && screen != QLatin1String("high jump heights") && selector
            && selector->Shown()) {
            selector->ButtonConfirmClick();
            if (!QTest::qWaitFor([selector] { return !Race->Busy() && !selector->isVisible(); }, 20000))
                return nullptr;
        }
        // An official's first taps on the first card: a cross opens attempt 2 and reads "No Jump"; a pass
        // after it carries the competitor to the next height, still "No Jump".
        if (screen == QLatin1String("high jump attempts")
            || screen == QLatin1String("high jump next height")) {
            TListBoxResults* card = FirstShownCard();
            if (!card || !card->State().AttemptMode())
                return nullptr;
            AttemptMarks::Tap(card, 0, 2);
            if (screen == QLatin1String("high jump next height")) {
                AttemptMarks::Tap(card, 1, 3);
                Race->ButtonAddHeightClick();
                if (!selector || !selector->Shown())
                    return nullptr;
                selector->ButtonConfirmClick();
                if (!QTest::qWaitFor([selector] { return !Race->Busy() && !selector->isVisible(); }, 20000))
                    return nullptr;
            }
            if (card->isHidden()
                || card->State().HJTag(screen.endsWith(QLatin1String("height")) ? 0 : 1) != 0)
                return nullptr;
        }
        if ((screen.endsWith(QLatin1String("keypad")) || screen.endsWith(QLatin1String("status list")))
            && !Race->NominatedRows().isEmpty())
            Race->OpenKeypad(Race->NominatedRows().first(), 0);
        if (screen.endsWith(QLatin1String("status list"))) {
            // The keypad's Status key opens the list of statuses.
            QPushButton* status = nullptr;
            for (QPushButton* key : Race->findChildren<QPushButton*>())
                if (key->text() == QLatin1String("Status") && key->isVisible())
                    status = key;
            if (!status)
                return nullptr;
            QTest::mouseClick(status, Qt::LeftButton);
        }
        if (screen == QLatin1String("upload status")) {
            if (Race->NominatedRows().isEmpty())
                return nullptr;
            RecordOnFirstRow();
            Race->ButtonUploadClick();
            if (!QTest::qWaitFor([] { return Race->UploadStatusShown(); }, 20000))
                return nullptr;
        }
        if (screen == QLatin1String("running prompt")) {
            // The toolbar's nomination picture asks before it copies the choice to the other events.
            Race->ImageNominateClick();
            if (measuringPrompts->texts.isEmpty())
                return nullptr;
        }
        if (screen == QLatin1String("running sort"))
            Race->ButtonSortClick();
        if (screen == QLatin1String("running denominated"))
            Race->TabControlChange(1);
        if (screen == QLatin1String("manual nominations")) {
            // Nomination files exist once an official takes a competitor out with the card's arrow and copies
            // the choice to the other events with the toolbar's nomination picture; the menu then offers
            // them.
            TListBoxResults* card = FirstShownCard();
            if (!card)
                return nullptr;
            QTest::mouseClick(card, Qt::LeftButton, {}, card->NominateRect().center().toPoint());
            if (!QTest::qWaitFor([card] { return !card->State().result->nominated && !Race->Busy(); }, 20000))
                return nullptr;
            forms->prompts.QueueAnswer(PromptButton::OK);
            Race->ImageNominateClick();
            if (!QXFile->HasNominations())
                return nullptr;
            Race->ButtonBackClick();
            if (!QTest::qWaitFor([] { return Events->isVisible() && !Race->isVisible(); }, 20000))
                return nullptr;
            Events->resize(size);
            Events->LayoutMenuPage->ShowMenu();
            if (!Events->LayoutMenuPage->ButtonManualNominations->isVisibleTo(Events))
                return nullptr;
            QTest::mouseClick(Events->LayoutMenuPage->ButtonManualNominations, Qt::LeftButton);
            if (!QTest::qWaitFor([] { return Events->LayoutManualNominations->isVisible(); }, 20000))
                return nullptr;
            return Events;
        }
        if (screen.startsWith(QLatin1String("recorded"))) {
            // A result recorded and the results screen left: the event's row offers its upload and its
            // summary, and the bar under the grouped view its Summary button.
            TListBoxEvents* opened = EventOrderItem(event);
            if (Race->NominatedRows().isEmpty() || !opened)
                return nullptr;
            const QString guid = opened->Event()->eventGuid;
            RecordOnFirstRow();
            Race->ButtonBackClick();
            if (!QTest::qWaitFor(
                    [] { return Events->isVisible() && Events->LayoutSummary->isVisible(); }, 20000))
                return nullptr;
            Events->resize(size);
            Events->LayoutSummary->ButtonBackClick();
            if (!QTest::qWaitFor([] { return !Events->LayoutSummary->isVisible(); }, 20000))
                return nullptr;
            if (Feedback->isVisible())
                Feedback->ButtonRemindLaterClick();
            if (screen == QLatin1String("recorded order")) {
                Events->TabControl->setCurrentIndex(TEvents::TabEventOrderIndex);
                return Events;
            }
            Events->TabControl->setCurrentIndex(TEvents::TabGroupedIndex);
            for (GroupedCell* cell : Events->LayoutGrouped->findChildren<GroupedCell*>())
                if (cell->Event() && cell->Event()->eventGuid == guid)
                    QTest::mouseClick(cell, Qt::LeftButton);
            if (!QTest::qWaitFor([] { return Events->LayoutSelection->ButtonSummary->isVisible(); }, 20000))
                return nullptr;
            return Events;
        }
        if (screen == QLatin1String("summary")) {
            Race->ButtonBackClick();
            if (!QTest::qWaitFor(
                    [] { return Events->isVisible() && Events->LayoutSummary->isVisible(); }, 20000))
                return nullptr;
            Events->resize(size);
            return Events;
        }
        if (screen == QLatin1String("tie dialog")) {
            const QList<TListBoxResults*> rows = Race->NominatedRows();
            if (rows.size() < 2)
                return nullptr;
            for (TListBoxResults* row : rows.mid(0, 2)) {
                Race->OpenKeypad(row, 1);
                TypeOnKeypad(QStringLiteral("1.2"));
                Race->ButtonFinishEditClick();
                // A height far from the athlete's best asks to be confirmed.
                if (Race->ConfirmShown())
                    Race->ButtonConfirmEntryClick();
            }
            if (!QTest::qWaitFor([] { return Race->TieDialogWidget() && Race->TieDialogWidget()->IsOpen(); }))
                return nullptr;
        }
        return Race;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ApplyStyleSheet(*qApp);
        previousHandler = qInstallMessageHandler(CatchPainterWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init()
    {
        forms = std::make_unique<ServiceFixture>();
        ConnectResultScreensToTheSummaries();
        painterWarnings.clear();
    }
    void cleanup()
    {
        measuringPrompts.reset();
        for (QWidget* screen :
            std::initializer_list<QWidget*> { Race, RaceManual, Feedback, QXLog, Events, Main })
            screen->hide();
        forms.reset();
    }

    // The form names of the log viewer and the menu's header mean nothing to an official.
    void windowsAndCaptionsCarryTheApplicationTitle()
    {
        QCOMPARE(QXLog->windowTitle(), QStringLiteral("Kelvaro"));
        QCOMPARE(Events->findChild<QLabel*>(QStringLiteral("Logo"))->text(), QStringLiteral("Kelvaro"));
    }

    // The menu's list scrolls far enough to show its last button whole.
    void menuScrollsToItsLastButton_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("420x800") << QSize(420, 800);
        QTest::newRow("1000x740") << QSize(1000, 740);
        QTest::newRow("1000x500") << QSize(1000, 500);
    }
    void menuScrollsToItsLastButton()
    {
        QFETCH(QSize, size);
        this->size = size;
        QVERIFY(SignIn());
        Events->LayoutMenuPage->ShowMenu();
        auto* scroll = Events->findChild<QScrollArea*>(QStringLiteral("MenuVertScrollBox"));
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(Events->LayoutMenuPage->ButtonBackup, 0, 0);
        QCoreApplication::processEvents();
        const QRect shown(Events->LayoutMenuPage->ButtonBackup->mapTo(scroll->viewport(), QPoint(0, 0)),
            Events->LayoutMenuPage->ButtonBackup->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
            qPrintable(QStringLiteral("Backup Files at %1,%2 in %3 high")
                           .arg(shown.y())
                           .arg(shown.height())
                           .arg(scroll->viewport()->height())));
    }

    // A drag of the finger moves the menu drawer and the Event Order list, and what is shown follows the
    // scroll bar; Resync All brings the list back to its first event.
    void listsFollowAFingersDrag_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("420x800") << QSize(420, 800);
        QTest::newRow("1000x740") << QSize(1000, 740);
    }
    void listsFollowAFingersDrag()
    {
        QFETCH(QSize, size);
        this->size = size;
        QVERIFY(SignIn());
        Events->LayoutMenuPage->ShowMenu();
        auto* menu = Events->findChild<QScrollArea*>(QStringLiteral("MenuVertScrollBox"));
        QVERIFY(menu && menu->verticalScrollBar()->maximum() > 0);
        QVERIFY(DragUp(menu, 150));
        QVERIFY2(menu->verticalScrollBar()->value() > 0, "the menu did not follow the drag");
        QCOMPARE(menu->widget()->y(), -menu->verticalScrollBar()->value());
        Events->LayoutMenuPage->HideMenu();
        QVERIFY(QTest::qWaitFor([] { return Events->LayoutMenuPage->isHidden(); }));

        Events->TabControl->setCurrentIndex(TEvents::TabEventOrderIndex);
        QListWidget* list = Events->ListBox;
        // Enough events of the day that the list is longer than the window at both sizes.
        while (list->verticalScrollBar()->maximum() < 300) {
            const int count = list->count();
            for (int i = 0; i < count; ++i)
                Events->AddEventOrderItem(
                    qobject_cast<TListBoxEvents*>(list->itemWidget(list->item(i)))->Event());
            QCoreApplication::processEvents();
        }
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(DragUp(list, 250));
        QVERIFY2(bar->value() > 0, "the Event Order list did not follow the drag");
        const auto firstShownAt = [list] { return list->itemWidget(list->item(0))->y(); };
        QCOMPARE(firstShownAt(), -bar->value());
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(firstShownAt(), -bar->value());

        Events->LayoutMenuPage->ShowMenu();
        QTest::mouseClick(Events->LayoutMenuPage->ButtonResyncAll, Qt::LeftButton);
        Events->Scheduler().Tick();
        QVERIFY(QTest::qWaitFor(
            [list] { return Events->LayoutProgress->isHidden() && list->count() > 0; }, 20000));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(firstShownAt(), 0);
        QVERIFY(DragUp(list, 150));
        QVERIFY2(bar->value() > 0, "the Event Order list stopped following the drag after Resync All");
        QCOMPARE(firstShownAt(), -bar->value());
    }

    void everyScreenFitsAFinger_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        const QStringList screens { "login", "login prompt", "events grouped", "events order",
            "events manual", "events manual chosen", "menu", "change date", "working day prompt", "calendar",
            "picker", "upload status", "support panel", "log viewer", "feedback", "manual screen", "running",
            "running prompt", "running keypad", "running status list", "running sort", "running denominated",
            "field", "field keypad", "high jump heights", "high jump", "high jump attempts",
            "high jump next height", "high jump keypad", "tie dialog", "summary", "manual nominations",
            "recorded order", "recorded grouped" };
        int row = 0;
        for (const QSize& size : { QSize(420, 800), QSize(1000, 740) })
            for (const QString& screen : screens)
                if (InThisShare(row++))
                    QTest::addRow("%s %dx%d", qPrintable(screen), size.width(), size.height())
                        << screen << size;
    }
    void everyScreenFitsAFinger()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        this->size = size;
        const QString shot = QStringLiteral("%1-%2x%3")
                                 .arg(QString(screen).replace(QLatin1Char(' '), QLatin1Char('-')))
                                 .arg(size.width())
                                 .arg(size.height());
        // The prompts of the screens named so are shown in their real boxes and measured.
        if (screen.endsWith(QLatin1String("prompt"))) {
            measuringPrompts = std::make_unique<MeasuringPrompts>(size);
            measuringPrompts->shotName = shot;
        }
        QWidget* window = Open(screen);
        QVERIFY2(window, qPrintable(screen + QStringLiteral(" did not open")));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        SaveShot(window, shot);
        QStringList faults = LayoutFaults(window);
        // A popup is a window of its own over the screen.
        for (QWidget* popup : QApplication::topLevelWidgets())
            if (popup->isVisible() && popup->windowType() == Qt::Popup) {
                SaveShot(popup, shot + QStringLiteral("-popup"));
                faults << LayoutFaults(popup);
                faults << PaintedTextFaults(popup);
                // It opens over the screen in view, not past its edges.
                const QRect inView(window->mapToGlobal(QPoint(0, 0)), window->size());
                if (!inView.contains(popup->geometry()))
                    faults << QStringLiteral("a popup at (%1,%2) %3 runs out of the window")
                                  .arg(popup->x() - inView.x())
                                  .arg(popup->y() - inView.y())
                                  .arg(SizeText(popup->geometry()));
            }
        if (measuringPrompts)
            faults << measuringPrompts->faults;
        measuringPrompts.reset();
        faults << PaintedTextFaults(window);
        faults << AttemptFaults(window);
        faults << painterWarnings;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }
};

int main(int argc, char** argv)
{
    // The display of a centre's machine, larger than the windows: boxes and popups that size or place
    // themselves by the display rather than by the window they stand over show it here.
    QTemporaryDir display;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") && display.isValid()) {
        QFile config(display.filePath(QStringLiteral("display.json")));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"screens": [{"name": "display", "x": 0, "y": 0, "width": 1280, "height": 1024,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    ScreenLayoutTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenlayout.moc"
