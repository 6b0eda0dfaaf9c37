/*
 * Shows the high-jump heights as a row of items, each with its number, height and success count,
 * and an overlay for editing. HeightList keeps the items in order beside its layout, and an item
 * adds itself while it is built and takes itself out when destroyed. A tap on an item goes to
 * OnSelect. With the overlay up, a tap on the cover or its button collects the list's heights,
 * derives the limits between the neighbours and passes them to OnEditHeightClick.
 */
#include "results/ListBoxHeights.h"

#include "results/Heights.h"
#include "widgets/Animate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
const QColor LightBlue(0xBE, 0xE0, 0xEA);
const QColor RowGrey(0xF3, 0xF3, 0xF3);

// The edit button's picture: a pencil, drawn so that it needs no platform style.
QIcon PencilIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a grid of 16 units, so one unit is 2 pixels at size 32.
    const qreal u = size / 16.0;
    painter.translate(8 * u, 8 * u);
    painter.rotate(45);
    painter.setPen(QPen(DarkBlue, 1.2 * u));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(-1.8 * u, -6.5 * u, 3.6 * u, 10 * u));
    painter.setBrush(DarkBlue);
    painter.drawPolygon(
        QPolygonF({ QPointF(-1.8 * u, 3.5 * u), QPointF(1.8 * u, 3.5 * u), QPointF(0, 6.8 * u) }));
    return QIcon(pixmap);
}

// The half-transparent white cover of the edit overlay.
class EditCover : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(0.5);
        painter.fillRect(rect(), Qt::white);
    }
};

QLabel* MakeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Lets presses on the text reach the item beneath, which handles the taps.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    label->setPalette(palette);
    return label;
}

// Smaller than this a text cannot be read at arm's length.
constexpr int MinimumHeightFont = 11;

void SetFont(QLabel* label, int pixelSize)
{
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
}
} // namespace

HeightList::HeightList(QWidget* parent)
    : QWidget(parent)
    , row(new QHBoxLayout(this))
{
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch stays last and pushes the items to the left.
    row->addStretch(1);
}

int HeightList::Count() const
{
    return static_cast<int>(items.size());
}

TListBoxHeights* HeightList::At(int index) const
{
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

int HeightList::IndexOf(const TListBoxHeights* item) const
{
    return static_cast<int>(items.indexOf(const_cast<TListBoxHeights*>(item)));
}

void HeightList::Add(TListBoxHeights* item)
{
    items.append(item);
    // Inserting at count - 1 puts the item just before the stretch, so the layout order matches
    // the order of items.
    row->insertWidget(row->count() - 1, item);
}

void HeightList::Clear()
{
    // The list is emptied before the items are deleted, because each item's destructor removes
    // itself from it and would otherwise change it during the walk.
    const QList<TListBoxHeights*> gone = std::exchange(items, {});
    qDeleteAll(gone);
    itemIndex = -1;
}

void HeightList::SetItemIndex(int index)
{
    itemIndex = index >= 0 && index < Count() ? index : -1;
}

TListBoxHeights::TListBoxHeights(HeightList* owner, float height)
    : QWidget(owner)
{
    Build(owner, Heights::HeightText(height));
}

TListBoxHeights::TListBoxHeights(HeightList* owner, const QString& heightText)
    : QWidget(owner)
{
    Build(owner, heightText);
}

TListBoxHeights::~TListBoxHeights()
{
    // When the list itself is being destroyed, its children go in the QWidget base destructor. The
    // cast then no longer sees a HeightList, so the member already destroyed is not touched.
    if (HeightList* list = OwnerList())
        list->items.removeAll(this);
}

HeightList* TListBoxHeights::OwnerList() const
{
    return qobject_cast<HeightList*>(parentWidget());
}

void TListBoxHeights::Build(HeightList* owner, QString text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A finite number is written anew with two decimals, so 1.8 shows as 1.80m. Other text is
    // shown as given, while the value behind it falls back to FirstHeight.
    if (ok && std::isfinite(value)) {
        heightValue = static_cast<float>(value);
        text = Heights::HeightText(value);
    } else {
        heightValue = static_cast<float>(Heights::FirstHeight);
    }

    indexLabel = MakeLabel(this);
    heightLabel = MakeLabel(this);
    heightLabel->setText(text + QLatin1Char('m'));
    countLabel = MakeLabel(this);
    UpdateCountLabel();

    editLayout = new EditCover(this);
    // Taps on the cover itself arrive in eventFilter; the button inside has its own connection.
    editLayout->installEventFilter(this);
    editButton = new QToolButton(editLayout);
    editButton->setFocusPolicy(Qt::NoFocus);
    editButton->setAutoRaise(true);
    editButton->setIcon(PencilIcon(32));
    editButton->setIconSize(QSize(28, 28));
    editButton->setToolTip(QStringLiteral("Edit height"));
    connect(editButton, &QToolButton::clicked, this, [this] { EditButtonClick(editButton); });

    setFixedWidth(ItemWidth);
    // The item must be in the list before its number is read, since IndexOf gives -1 for an item
    // not yet added.
    if (owner)
        owner->Add(this);
    indexLabel->setText(QString::number((owner ? owner->IndexOf(this) : 0) + 1));
    editLayout->raise();
    editLayout->hide();
    show();
    ItemResize();
}

void TListBoxHeights::ItemResize()
{
    const int w = width();
    const int h = height();
    if (Compact()) {
        indexLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetFont(indexLabel, 11);
        SetFont(heightLabel, 16);
        SetFont(countLabel, 12);
        indexLabel->setGeometry(5, 0, 15, h);
        countLabel->setGeometry(25, h - 5 - 15, w - 25, 15);
        // The height ends at h - 20, exactly where the count line begins.
        heightLabel->setGeometry(20, 0, w - 20, h - 5 - 15);
    } else {
        indexLabel->setAlignment(Qt::AlignCenter);
        SetFont(indexLabel, 15);
        SetFont(heightLabel, 18);
        SetFont(countLabel, 15);
        indexLabel->setGeometry(5, 5, w - 10, 30);
        countLabel->setGeometry(5, h - 5 - 25, w - 5, 25);
        // A very low item would give a negative label height, so it is held at 0.
        heightLabel->setGeometry(5, 35, w - 5, std::max(0, h - 35 - 30 - 5));
    }
    // A bold height in a narrow item shrinks to fit rather than losing its unit.
    for (QFont font = heightLabel->font();
         font.pixelSize() > MinimumHeightFont && heightLabel->sizeHint().width() > heightLabel->width();) {
        // Goes down a pixel at a time until the text fits or the minimum is reached. The normal
        // size was set again above, so an item that becomes wider gets its larger text back.
        font.setPixelSize(font.pixelSize() - 1);
        heightLabel->setFont(font);
    }
    editLayout->setGeometry(rect());
    const QSize button = editButton->sizeHint();
    editButton->setGeometry(QRect(QPoint((w - button.width()) / 2, (h - button.height()) / 2), button));
}

void TListBoxHeights::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ItemResize();
}

QColor TListBoxHeights::BackgroundColour() const
{
    // The highlight wins over the striping, in which odd indexes are grey and even ones white.
    if (highlighted)
        return LightBlue;
    const HeightList* list = OwnerList();
    const int index = list ? list->IndexOf(this) : 0;
    return index % 2 ? RowGrey : QColor(Qt::white);
}

void TListBoxHeights::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColour());
}

void TListBoxHeights::SetHighlighted(bool value)
{
    highlighted = value;
    update();
}

void TListBoxHeights::SetHjHeight(float metres)
{
    heightValue = metres;
    heightLabel->setText(Heights::HeightText(metres) + QLatin1Char('m'));
}

void TListBoxHeights::SetCountSuccessful(int value)
{
    countSuccessful = value;
    UpdateCountLabel();
}

void TListBoxHeights::SetCountTotal(int value)
{
    countTotal = value;
    UpdateCountLabel();
}

void TListBoxHeights::UpdateCountLabel()
{
    countLabel->setText(
        QString::number(countSuccessful) + QStringLiteral(" of ") + QString::number(countTotal));
}

void TListBoxHeights::SetEditing(bool value)
{
    // The flag changes at once, while the cover is still fading.
    editing = value;
    // Hidden at the end of the fade-out.
    Animate::Fade(editLayout, value, 200);
}

void TListBoxHeights::EditButtonClick(QObject* sender)
{
    float top = GetMaxHeight ? GetMaxHeight() : static_cast<float>(Heights::DefaultTop);
    const HeightList* list = nullptr;
    // Climbs from the clicked widget through cover and item to the list, so the button and the
    // cover can both be the sender.
    for (QObject* up = sender; up && !list; up = up->parent())
        list = qobject_cast<const HeightList*>(up);
    if (!OnEditHeightClick)
        return;
    std::vector<double> heights;
    int index = 0;
    if (list) {
        // The whole row is collected because EditLimits needs the neighbours: for 1.50, 1.60 and
        // 1.70, editing the middle one allows 1.50 to 1.70.
        for (int i = 0; i < list->Count(); ++i)
            heights.push_back(list->At(i)->hjHeight());
        index = list->IndexOf(this);
    }
    // An item without a list is treated as the only height, so it may go from FirstHeight up to
    // the top, or up to its own height if that is larger.
    if (index < 0 || heights.empty()) {
        heights = { hjHeight() };
        index = 0;
    }
    const Heights::Limits limits = Heights::EditLimits(heights, index, top);
    OnEditHeightClick(this, static_cast<float>(limits.min), static_cast<float>(limits.max), hjHeight());
}

void TListBoxHeights::ItemClick()
{
    if (OnSelect)
        OnSelect(this);
}

void TListBoxHeights::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
}

void TListBoxHeights::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared on any release, so an old press cannot pair with a later one. Dragging out of the
    // item before letting go cancels the tap.
    const bool wasPressed = std::exchange(pressed, false);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ItemClick();
}

bool TListBoxHeights::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the overlay's cover edits the height like its button.
    if (watched == editLayout && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true afterwards keeps the release from travelling on to the item beneath.
        EditButtonClick(editLayout);
        return true;
    }
    // A plain widget ignores presses and they pass to its parent; swallowed here, a tap on the
    // cover does not also set pressed and select the item.
    if (watched == editLayout && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}
