/*
 * Builds the backup panel and runs its sequence of steps. Opening the panel puts up the cover and
 * starts a fade-in; when the fade ends, packing starts, and the finished archive's path is what
 * both send buttons pass on. The archive, mail and upload objects report back through signals that
 * end in StepEnded, which takes the cover away once none of them is busy. The opacity effect
 * exists only while the layer is fading or hidden, so code that needs it goes through Fade, which
 * installs it again. The packWhenIdle flag carries a pack that had to wait for a send over to
 * StepEnded.
 */
#include "support/SupportPanel.h"

#include "model/DataForm.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "support/StorageUpload.h"
#include "support/SupportArchive.h"
#include "support/SupportMail.h"
#include "widgets/FloatAnimation.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace {
// The value is read as AARRGGBB: FF is full opacity, and 15639C the red, green and blue parts.
const QColor darkBlue = QColor::fromRgba(0xFF15639C);
const QColor disabledGrey = QColor::fromRgba(0xFF9E9E9E);

// Makes a flat button that looks like a text link. The minimum width is measured once, from this
// text in this font: a text 120 px wide gives 136 px. A longer text set later would not widen it.
QPushButton* LinkLabel(QWidget* parent, const char* name, const QString& text, int pointSize)
{
    auto* label = new QPushButton(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setMinimumHeight(48);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(text) + 16);
    return label;
}

// Replaces the control's whole style sheet, so the border and alignment are repeated with each
// colour. The name() call gives the #rrggbb form, which drops any alpha.
void SetTextColour(QWidget* control, const QColor& colour)
{
    control->setStyleSheet(QStringLiteral("color: %1; border: none; text-align: center;").arg(colour.name()));
}
} // namespace

// Builds the controls, then the cover, then the fade, and connects the signals last. The three
// workers are children of the panel, and the layer's layout makes the panel fill the layer.
TSupportPanel::TSupportPanel(QWidget* layer, QProgressBar* bar)
    : QWidget(layer)
    , LayoutBackup(layer)
    , ProgressBarEmail(bar)
    , archive(new SupportArchive(this))
    , mail(new SupportMail(this))
    , upload(new StorageUpload(this))
{
    setObjectName(QStringLiteral("SupportPanel"));
    auto* fill = new QVBoxLayout(layer);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    LayoutBackupTop = new QWidget(this);
    LayoutBackupTop->setObjectName(QStringLiteral("LayoutBackupTop"));
    LayoutBackupTop->setAutoFillBackground(true);
    QPalette top = LayoutBackupTop->palette();
    top.setColor(QPalette::Window, darkBlue);
    top.setColor(QPalette::WindowText, Qt::white);
    LayoutBackupTop->setPalette(top);
    auto* topRow = new QHBoxLayout(LayoutBackupTop);
    auto* title = new QLabel(QStringLiteral("Backup Files"), LayoutBackupTop);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    LayoutBackupClose = LinkLabel(LayoutBackupTop, "LayoutBackupClose", QStringLiteral("Close"), 14);
    SetTextColour(LayoutBackupClose, Qt::white);
    topRow->addWidget(title, 1);
    topRow->addWidget(LayoutBackupClose);
    column->addWidget(LayoutBackupTop);

    auto* body = new QWidget(this);
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    VertScrollBoxBackup = new QScrollArea(body);
    VertScrollBoxBackup->setObjectName(QStringLiteral("VertScrollBoxBackup"));
    VertScrollBoxBackup->setWidgetResizable(true);
    VertScrollBoxBackup->setFrameShape(QFrame::NoFrame);
    TouchScrolling::FollowFinger(VertScrollBoxBackup);
    auto* content = new QWidget(VertScrollBoxBackup);
    auto* controls = new QVBoxLayout(content);
    controls->setContentsMargins(24, 24, 24, 24);
    controls->setSpacing(16);
    LabelEmailCaption = new QLabel(QStringLiteral("eMail"), content);
    LabelEmailCaption->setObjectName(QStringLiteral("LabelEmailCaption"));
    QFont caption = LabelEmailCaption->font();
    caption.setPointSizeF(12);
    LabelEmailCaption->setFont(caption);
    EditEmail = new QLineEdit(content);
    EditEmail->setObjectName(QStringLiteral("EditEmail"));
    EditEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    EditEmail->setMinimumHeight(40);
    LabelEmail = LinkLabel(content, "LabelEmail", QStringLiteral("Send via eMail"), 20);
    LabelSendToQX = LinkLabel(content, "LabelSendToQX", QStringLiteral("Send to Ostrega"), 20);
    SetTextColour(LabelSendToQX, darkBlue);
    controls->addWidget(LabelEmailCaption);
    controls->addWidget(EditEmail);
    controls->addWidget(LabelEmail);
    controls->addSpacing(24);
    controls->addWidget(LabelSendToQX);
    controls->addStretch(1);
    VertScrollBoxBackup->setWidget(content);
    stack->addWidget(VertScrollBoxBackup, 0, 0);

    LayoutBackupProgress = new QWidget(body);
    LayoutBackupProgress->setObjectName(QStringLiteral("LayoutBackupProgress"));
    LayoutBackupProgress->setAutoFillBackground(true);
    QPalette veil = LayoutBackupProgress->palette();
    veil.setColor(QPalette::Window, QColor(0, 0, 0, 120));
    LayoutBackupProgress->setPalette(veil);
    auto* cover = new QVBoxLayout(LayoutBackupProgress);
    AniIndicator1 = new ActivityIndicator(LayoutBackupProgress);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    // The bar comes from the caller and now belongs to the cover. It is hidden explicitly so that
    // showing the cover does not show it too; the first progress report does that.
    ProgressBarEmail->setParent(LayoutBackupProgress);
    ProgressBarEmail->setTextVisible(false);
    ProgressBarEmail->hide();
    cover->addStretch(1);
    cover->addWidget(AniIndicator1, 0, Qt::AlignCenter);
    cover->addWidget(ProgressBarEmail);
    cover->addStretch(1);
    cover->setContentsMargins(32, 0, 32, 0);
    // The same grid cell as the scroll box, so the cover lies exactly over the controls and leaves
    // the top bar free.
    stack->addWidget(LayoutBackupProgress, 0, 0);
    LayoutBackupProgress->raise();
    LayoutBackupProgress->hide();
    column->addWidget(body, 1);

    // The effect has to exist before the animation can run, because the process callback uses it
    // without a null check.
    InstallFade(0);
    FloatAnimationShowHideBackup = new FloatAnimation(this, 200);
    FloatAnimationShowHideBackup->process = [this](qreal value) { opacity->setOpacity(value); };
    FloatAnimationShowHideBackup->finish = [this] { FloatAnimationShowHideBackupFinish(); };

    connect(LayoutBackupClose, &QPushButton::clicked, this, &TSupportPanel::LayoutBackupCloseClick);
    connect(EditEmail, &QLineEdit::textChanged, this, &TSupportPanel::EditEmailChangeTracking);
    connect(LabelEmail, &QPushButton::clicked, this, &TSupportPanel::LabelEmailClick);
    connect(LabelSendToQX, &QPushButton::clicked, this, &TSupportPanel::LabelSendToQXClick);
    connect(archive, &SupportArchive::ZipFinished, this, [this] {
        // Read before StepEnded, which may start another pack on the same archive object.
        const bool close = archive->closeRequested;
        StepEnded();
        if (close)
            LayoutBackupCloseClick();
    });
    // Serves both mail and upload. With 3 GiB, total is 3221225472, above the int limit of
    // 2147483647, so the unit is 1024 and the maximum becomes 3145728; done is divided by the same
    // unit to keep the proportion.
    const auto progress = [this](qint64 done, qint64 total) {
        ProgressBarEmail->show();
        // An archive past 2 GiB is counted in KiB to fit the bar's int range.
        const qint64 unit = total > std::numeric_limits<int>::max() ? 1024 : 1;
        ProgressBarEmail->setMaximum(int(total / unit));
        ProgressBarEmail->setValue(int(done / unit));
        ProgressBarEmail->repaint();
    };
    connect(mail, &SupportMail::WorkProgress, this, progress);
    connect(upload, &StorageUpload::UploadProgress, this, progress);
    connect(mail, &SupportMail::Finished, this, &TSupportPanel::StepEnded);
    connect(upload, &StorageUpload::Finished, this, &TSupportPanel::StepEnded);
    // No textChanged signal has come yet, so the e-mail link gets its first colour here.
    EditEmailChangeTracking();
}

// The workers are stopped here, while they still exist; the QObject base deletes them as children
// only afterwards.
TSupportPanel::~TSupportPanel()
{
    FormDestroy();
}

bool TSupportPanel::StepRunning() const
{
    return archive->Busy() || mail->Busy() || upload->Busy();
}

// The cover goes up before the fade, so the send links are out of reach until the new archive is
// packed. Packing itself starts in FloatAnimationShowHideBackupFinish.
void TSupportPanel::ButtonBackupClick()
{
    LayoutBackup->show();
    LayoutBackup->raise();
    EditEmailChangeTracking();
    ShowCover();
    UtilitiesUi::FitTextToWidth(LabelEmail);
    UtilitiesUi::FitTextToWidth(LabelSendToQX);
    Fade(1);
}

// The layer takes ownership of the effect and deletes it when another one, or null, is set.
void TSupportPanel::InstallFade(qreal start)
{
    opacity = new QGraphicsOpacityEffect(LayoutBackup);
    opacity->setOpacity(start);
    LayoutBackup->setGraphicsEffect(opacity);
}

// Starts from the present opacity, so a fade reversed halfway goes on from there without a jump. A
// layer shown whole has no effect; it gets one at 1, which matches what is on the screen.
void TSupportPanel::Fade(qreal target)
{
    FloatAnimationShowHideBackup->Stop();
    if (!opacity)
        InstallFade(1);
    FloatAnimationShowHideBackup->Start(opacity->opacity(), target);
}

// Tells the two directions apart by the opacity reached: near 0 the layer is hidden and keeps its
// effect for the next fade-in, otherwise it is shown whole and packing is due.
void TSupportPanel::FloatAnimationShowHideBackupFinish()
{
    if (opacity->opacity() < 0.2) {
        LayoutBackup->hide();
        return;
    }
    // Shown whole, the layer goes without the effect: under it, the page repainted beneath (the menu
    // closing) is not painted over again, and parts of the panel stay hidden on an X11 display.
    LayoutBackup->setGraphicsEffect(nullptr);
    // Setting the null effect has deleted the old one, so the pointer must be cleared or Fade
    // would use a dead object.
    opacity = nullptr;
    if (StepRunning()) {
        // Packing now would rewrite the archive that is being sent.
        packWhenIdle = !archive->Busy();
        return;
    }
    archive->StartZip();
}

// Only fades the panel out; a running pack or send is not stopped by it.
void TSupportPanel::LayoutBackupCloseClick()
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    Fade(0);
}

void TSupportPanel::BackupBGClick()
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
}

void TSupportPanel::mousePressEvent(QMouseEvent* event)
{
    BackupBGClick();
    QWidget::mousePressEvent(event);
}

void TSupportPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UtilitiesUi::FitTextToWidth(LabelEmail);
    UtilitiesUi::FitTextToWidth(LabelSendToQX);
}

// The colour is only a hint: the link stays enabled, and LabelEmailClick itself ignores an empty
// address.
void TSupportPanel::EditEmailChangeTracking()
{
    SetTextColour(LabelEmail, EditEmail->text().isEmpty() ? disabledGrey : darkBlue);
}

void TSupportPanel::LabelEmailClick()
{
    BackupBGClick();
    if (EditEmail->text().isEmpty() || StepRunning() || archive->zipPath.isEmpty())
        return;
    ShowCover();
    // When Send returns false nothing was started, so the cover is taken down here instead of in
    // StepEnded.
    if (!mail->Send(EditEmail->text(), archive->zipPath, QXData->currentSettings.current_centre))
        HideCover();
}

void TSupportPanel::LabelSendToQXClick()
{
    BackupBGClick();
    if (StepRunning() || archive->zipPath.isEmpty())
        return;
    ShowCover();
    // Lets the cover be painted before Send is entered. User input is held back meanwhile, so a
    // second tap cannot start this method again from inside itself.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!upload->Send(archive->zipPath, archive->zipDisplayName))
        HideCover();
}

void TSupportPanel::ShowCover()
{
    LayoutBackupProgress->show();
    LayoutBackupProgress->raise();
    AniIndicator1->SetSpinning(true);
}

void TSupportPanel::HideCover()
{
    AniIndicator1->SetSpinning(false);
    LayoutBackupProgress->hide();
    ProgressBarEmail->hide();
}

// Ends a pack, a mail or an upload alike. While another step is still busy the cover stays, and
// that step's own signal calls this again. A waiting pack starts only if the layer is showing; for
// a hidden one the next fade-in does the packing.
void TSupportPanel::StepEnded()
{
    if (StepRunning())
        return;
    HideCover();
    if (packWhenIdle && !LayoutBackup->isHidden()) {
        packWhenIdle = false;
        ShowCover();
        archive->StartZip();
    }
}

// The sends are stopped first because they work from the archive file that Shutdown removes.
void TSupportPanel::FormDestroy()
{
    mail->Stop();
    upload->Stop();
    archive->Shutdown();
}
