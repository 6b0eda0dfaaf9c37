#include "app/Forms.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "tests/events/EventTestData.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"
#include "widgets/FloatAnimation.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
void ShowBuilt()
{
    QXData->currentSettings.current_centre = QStringLiteral("Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = Clock::Now();
    QVERIFY(EventTestData::ShowQuiet());
}

QString NominationFile(const QString& name)
{
    return QXFile->GetNominationsFolder() + name + QStringLiteral(".dat");
}

void WriteNominations(const QStringList& names)
{
    for (const QString& name : names)
        QVERIFY(FileTestSupport::WriteBytes(NominationFile(name), QByteArray("nomination\r\n")));
}

QStringList Rows()
{
    QStringList names;
    for (int i = 0; i < Events->ListViewNominations->count(); ++i)
        names.append(Events->ListViewNominations->itemWidget(Events->ListViewNominations->item(i))
                         ->findChild<QLabel*>("AG")
                         ->text());
    return names;
}

void TapTrash(int row)
{
    QWidget* widget = Events->ListViewNominations->itemWidget(Events->ListViewNominations->item(row));
    QTest::mouseClick(widget->findChild<QPushButton*>("Delete"), Qt::LeftButton);
}
} // namespace

class EventOverlaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup()
    {
        Animation::SetScale(0);
        fixture.reset();
    }

    // A tap while the drawer slides in goes where it was aimed: at a box of the drawer where it comes to
    // rest, or beside the drawer, which closes it.
    void aTapWhileTheDrawerSlidesInGoesWhereItWasAimed_data()
    {
        QTest::addColumn<bool>("onTheBox");
        QTest::newRow("a box of the drawer") << true;
        QTest::newRow("beside the drawer") << false;
    }
    void aTapWhileTheDrawerSlidesInGoesWhereItWasAimed()
    {
        QFETCH(bool, onTheBox);
        ShowBuilt();
        QCheckBox* box = Events->CheckBoxAutoUpload;
        const bool before = box->isChecked();
        Animation::SetScale(1);
        Events->ShowMenu();
        QVERIFY(Events->LayoutMenu->x() < 0);
        // The drawer comes to rest at the page's left edge, so its own coordinates are the page's there.
        const QPoint inPage = onTheBox ? box->mapTo(Events->LayoutMenu, box->rect().center())
                                       : QPoint(Events->LayoutMenuPage->width() - 20, 400);
        QTest::mouseClick(
            Events->windowHandle(), Qt::LeftButton, {}, Events->LayoutMenuPage->mapTo(Events, inPage));
        if (onTheBox) {
            QCOMPARE(box->isChecked(), !before);
            QCOMPARE(Events->LayoutMenu->x(), 0);
            QVERIFY(Events->LayoutMenuPage->isVisible());
        } else {
            QVERIFY(QTest::qWaitFor([] { return Events->LayoutMenuPage->isHidden(); }, 20000));
            QCOMPARE(box->isChecked(), before);
        }
    }

    void nominationsOverlayListsAndDeletesTheDaysFiles()
    {
        ShowBuilt();
        WriteNominations({ "U10M", "U11F" });
        Events->ShowManualNominationsButton(true);
        Events->ButtonManualNominationsClick();
        QVERIFY(!Events->LayoutManualNominations->isHidden());
        QCOMPARE(Rows(), QStringList({ "U10M", "U11F" }));
        QCOMPARE(Events->LayoutSubManualNominations->size(), QSize(350, 500));

        TapTrash(0);
        QVERIFY(!QFile::exists(NominationFile("U10M")));
        QCOMPARE(Rows(), QStringList({ "U11F" }));
        Events->LayoutManualNominationsCloseClick();
        QVERIFY(Events->LayoutManualNominations->isHidden());
        QVERIFY(!Events->ButtonManualNominations->isHidden());

        Events->ButtonManualNominationsClick();
        TapTrash(0);
        QVERIFY(Rows().isEmpty());
        Events->LayoutManualNominationsCloseClick();
        QVERIFY(Events->ButtonManualNominations->isHidden());
        // With no file left, the overlay does not open.
        Events->ButtonManualNominationsClick();
        QVERIFY(Events->LayoutManualNominations->isHidden());
    }

    void aFileRemovedBeforeTheTapLeavesItsRow()
    {
        ShowBuilt();
        WriteNominations({ "U10M", "U11F" });
        Events->ButtonManualNominationsClick();
        QVERIFY(QFile::remove(NominationFile("U11F")));
        TapTrash(1);
        QCOMPARE(Rows(), QStringList({ "U10M", "U11F" }));
        QVERIFY(QFile::exists(NominationFile("U10M")));
        QVERIFY(fixture->prompts.messages.isEmpty());
    }

    // The trash icon tapped again during its row's shrink, the overlay closed or opened anew meanwhile:
    // each tapped row goes once with its file, and the list keeps every other row.
    void aRowShrinkingAwayIsDeletedOnce_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::newRow("second tap") << "tap" << QStringList { "U11F", "U12M" };
        QTest::newRow("overlay reopened") << "reopen" << QStringList { "U11F", "U12M" };
        QTest::newRow("overlay closed") << "close" << QStringList { "U11F", "U12M" };
        QTest::newRow("next row tapped") << "next" << QStringList { "U12M" };
    }
    void aRowShrinkingAwayIsDeletedOnce()
    {
        QFETCH(QString, during);
        QFETCH(QStringList, rowsAfter);
        ShowBuilt();
        WriteNominations({ "U10M", "U11F", "U12M" });
        Events->ButtonManualNominationsClick();
        Animation::SetScale(1);
        TapTrash(0);
        auto shrinking = [] {
            const auto animations = Events->ListViewNominations->findChildren<FloatAnimation*>();
            return std::any_of(animations.begin(), animations.end(), [](auto* a) { return a->IsRunning(); });
        };
        QVERIFY(shrinking());
        if (during == QLatin1String("tap")) {
            TapTrash(0);
        } else if (during == QLatin1String("reopen")) {
            Events->ButtonManualNominationsClick();
        } else if (during == QLatin1String("close")) {
            Events->LayoutManualNominationsCloseClick();
        } else {
            TapTrash(1);
            TapTrash(0);
        }
        QVERIFY(QTest::qWaitFor([&] { return !shrinking(); }, 20000));
        Animation::SetScale(0);
        QCOMPARE(Rows(), rowsAfter);
        for (const char* name : { "U10M", "U11F", "U12M" })
            QCOMPARE(QFile::exists(NominationFile(name)), rowsAfter.contains(QLatin1String(name)));
        QVERIFY(fixture->prompts.messages.isEmpty());
    }

    void thePanelFitsASmallWindow()
    {
        ShowBuilt();
        WriteNominations({ "U10M" });
        Events->ButtonManualNominationsClick();
        Events->resize(300, 450);
        QCOMPARE(Events->LayoutSubManualNominations->size(), QSize(250, 350));
        Events->resize(480, 800);
        QCOMPARE(Events->LayoutSubManualNominations->size(), QSize(350, 500));
    }

    void aCollapsedBarComesBackOnTheSecondTick()
    {
        ShowBuilt();
        Events->ShowSelectionBar();
        QVERIFY(Events->SelectionBarShown());
        QVERIFY(Events->LayoutSelection->height() > 1);
        // An animation cut short leaves the bar collapsed although it should be shown.
        Events->LayoutSelection->setFixedHeight(1);
        Events->TimerMakeSureSummaryIsVisible->stop();
        const auto tick
            = [] { QVERIFY(QMetaObject::invokeMethod(Events->TimerMakeSureSummaryIsVisible, "timeout")); };
        tick();
        QCOMPARE(Events->LayoutSelection->height(), 1);
        tick();
        QVERIFY(Events->LayoutSelection->height() > 1);
        // A bar that is meant to be hidden stays collapsed.
        Events->HideSelectionBar();
        tick();
        tick();
        QVERIFY(Events->LayoutSelection->isHidden());
    }

    void theLogsButtonShowsTodaysLog()
    {
        ShowBuilt();
        Events->ButtonLogsClick();
        QVERIFY(QXLog->isVisible());
        QXLog->hide();
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventOverlaysTest)
#include "tst_eventoverlays.moc"
