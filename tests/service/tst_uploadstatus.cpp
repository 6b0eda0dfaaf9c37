/*
 * Checks how a record's upload status is chosen and how the status panel shows it. StatusOf turns
 * the flags, identifier and numbers of a record into one UploadStatus, from which the picture and
 * the legend follow. The panel tests put members into the shared QXData with AddMember, pass
 * records to Fill and read the labels of the rows by object name. The fixture has to come first
 * and the members before Fill, which leaves out records of unknown members.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "service/UploadStatus.h"
#include "service/ui/UploadStatusList.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/UploadTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Needed to use UploadStatus as a test data column and fetch it again. The macro specializes a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(UploadStatus)

namespace {
// Needs a live FormsFixture, since it writes to QXData. Age group and gender are joined in the
// list, so members made here show 10F.
void AddMember(const QString& guid, const QString& id, const QString& first, const QString& last)
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = guid;
    member->memberID = id;
    member->firstname = first;
    member->surname = last;
    member->ageGroup = QStringLiteral("10");
    member->gender = QStringLiteral("F");
    QXData->memberList.Add(guid, member);
}

// Finds a label by its object name within the row's widget, and gives null if the row has no
// widget or no such label.
QLabel* Text(QListWidget* view, int row, const char* name)
{
    QWidget* widget = view->itemWidget(view->item(row));
    return widget ? widget->findChild<QLabel*>(QLatin1String(name)) : nullptr;
}
} // namespace

class UploadStatusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows for the earlier rules also set the conditions of later ones, so they prove the order
    // and not just the single rules. The first row, for example, has no access and no entry and is
    // uploaded as well, yet must give AlreadyUploaded.
    void firstMatchingRuleGivesThePicture_data()
    {
        QTest::addColumn<bool>("alreadyUploaded");
        QTest::addColumn<bool>("noAccess");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<UploadStatus>("status");
        const QString real = EntryGuid(1);
        const QString zero = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QTest::newRow("already uploaded beats all")
            << true << true << QString() << true << UploadStatus::AlreadyUploaded;
        QTest::newRow("no access beats no entry")
            << false << true << QString() << true << UploadStatus::NoAccess;
        // The uploaded flag is true here, so a missing entry must be tested before that flag.
        QTest::newRow("no entry") << false << false << QString() << true << UploadStatus::NotNominated;
        QTest::newRow("zero entry") << false << false << zero << true << UploadStatus::NotNominated;
        QTest::newRow("uploaded now") << false << false << real << true << UploadStatus::Uploaded;
        QTest::newRow("failed") << false << false << real << false << UploadStatus::Failed;
        // The same missing entry as in the row above named "no entry", but with a lane of -1,
        // which must win and give Failed.
        QTest::newRow("no whole number beats no entry")
            << false << false << QString() << false << UploadStatus::Failed;
    }
    void firstMatchingRuleGivesThePicture()
    {
        QFETCH(bool, alreadyUploaded);
        QFETCH(bool, noAccess);
        QFETCH(QString, entry);
        QFETCH(bool, uploaded);
        QFETCH(UploadStatus, status);
        FormsFixture f;
        UploadRecords r;
        t_record_upload_data& record = r.Add(StrangerGuid(1), entry);
        record.noAccess = noAccess;
        // The table has no column for the lane, so the row is recognised by the start of its name.
        // Renaming the row would switch this step off.
        if (QByteArray(QTest::currentDataTag()).startsWith("no whole number"))
            record.laneNumber = QStringLiteral("-1");
        r.Result(0).alreadyUploaded = alreadyUploaded;
        r.Result(0).uploaded = uploaded;
        QCOMPARE(UploadStatusRules::StatusOf(record), status);
    }

    void picturesAndLegendsDiffer()
    {
        FormsFixture f;
        const UploadStatus all[] = { UploadStatus::AlreadyUploaded, UploadStatus::NoAccess,
            UploadStatus::NotNominated, UploadStatus::Uploaded, UploadStatus::Failed };
        QSet<QString> legends;
        for (const UploadStatus a : all) {
            QVERIFY(!UploadStatusRules::Picture(a).isNull());
            // Every legend row shows a picture, none a blank square.
            QVERIFY(UploadStatusRules::Picture(a) != Utilities->ImageBlank);
            legends.insert(UploadStatusRules::Legend(a));
            // Compares each ordered pair, 20 in all, so two states that share a picture are found.
            for (const UploadStatus b : all)
                if (a != b)
                    QVERIFY(UploadStatusRules::Picture(a) != UploadStatusRules::Picture(b));
        }
        // A set drops repeated texts, so two equal legends would leave fewer than five and the
        // comparison would fail.
        QCOMPARE(legends,
            (QSet<QString> { "- Successfully Uploaded", "- Already Uploaded", "- Failed to Upload",
                "- Not nominated in Brevanta event", "- Wrong user access privileges" }));
    }

    // Member 2 is not in the member list, so the three records give two rows, and row 1 belongs to
    // the third record.
    void listShowsKnownMembersOnly()
    {
        FormsFixture f;
        AddMember(StrangerGuid(1), QStringLiteral("301"), QStringLiteral("Ada"), QStringLiteral("Fairlie"));
        AddMember(StrangerGuid(3), QStringLiteral("303"), QStringLiteral("Bea"), QStringLiteral("Garrow"));
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        r.Result(0).uploaded = true;
        r.Add(StrangerGuid(2), EntryGuid(2));
        r.Add(StrangerGuid(3), EntryGuid(3));

        UploadStatusPanel panel;
        panel.resize(360, 420);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.Fill(r.list));
        QListWidget* view = panel.List();
        QCOMPARE(view->count(), 2);
        QCOMPARE(Text(view, 0, "ID")->text(), QString("301"));
        QCOMPARE(Text(view, 0, "AG")->text(), QString("10F"));
        QCOMPARE(Text(view, 0, "Name")->text(), QString("Ada Fairlie"));
        // The status is kept as a number in a property of the label, which lets it be read without
        // comparing pictures.
        QCOMPARE(Text(view, 0, "Status")->property("uploadStatus").toInt(), int(UploadStatus::Uploaded));
        QCOMPARE(Text(view, 1, "Name")->text(), QString("Bea Garrow"));
        QCOMPARE(Text(view, 1, "Status")->property("uploadStatus").toInt(), int(UploadStatus::Failed));

        // With no known member Fill returns false, and it must also remove the rows of the earlier
        // call.
        UploadRecords none;
        none.Add(StrangerGuid(7), EntryGuid(7));
        QVERIFY(!panel.Fill(none.list));
        QCOMPARE(view->count(), 0);
    }

    void nameTakesTheWidthThePictureLeaves()
    {
        FormsFixture f;
        // The name is too long for the row, so its text has to be cut to the width that is left.
        AddMember(StrangerGuid(1), QStringLiteral("301"), QStringLiteral("Maximiliana-Josephine"),
            QStringLiteral("Featherstonehaugh-Cholmondeley"));
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        UploadStatusPanel panel;
        panel.resize(360, 420);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.Fill(r.list);
        QListWidget* view = panel.List();
        // Grows and then shrinks below the first width, so the name has to be fitted again in both
        // directions.
        for (const int width : { 360, 600, 300 }) {
            panel.resize(width, 420);
            // QRect::right() is the last pixel inside, so 1 is added to reach the edge, and 8 is
            // the margin left to the viewport. The check is retried because the new layout arrives
            // through the event loop.
            QTRY_COMPARE(Text(view, 0, "Status")->geometry().right() + 1 + 8, view->viewport()->width());
            QLabel* name = Text(view, 0, "Name");
            QVERIFY(name->geometry().right() < Text(view, 0, "Status")->x());
            QVERIFY(name->x() > Text(view, 0, "AG")->geometry().right());
            // Measures the text the label holds. A long name that was merely clipped when painted
            // would be wider than the label and fail.
            QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
        }
    }

    void closeButtonSignals()
    {
        FormsFixture f;
        UploadStatusPanel panel;
        QSignalSpy closed(&panel, &UploadStatusPanel::closeClicked);
        // click() works on a panel that was not shown, so this test needs no window.
        panel.CloseButton()->click();
        QCOMPARE(closed.count(), 1);
    }

    // A key goes to what has the focus: the shown panel takes it, and a list row tapped before does not
    // keep the key from the panel.
    void escapeClosesTheShownPanel_data()
    {
        QTest::addColumn<bool>("listFocused");
        QTest::newRow("panel just shown") << false;
        QTest::newRow("list tapped") << true;
    }
    void escapeClosesTheShownPanel()
    {
        QFETCH(bool, listFocused);
        FormsFixture f;
        UploadStatusPanel panel;
        QSignalSpy closed(&panel, &UploadStatusPanel::closeClicked);
        panel.show();
        // No widget has the focus until the window is active, and focusWidget() would return null
        // below.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        if (listFocused)
            panel.List()->setFocus();
        // Sent to the widget with the focus rather than to the panel, so the key takes the same
        // way as a real one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Exactly one signal: a key passed on from the list must not close the panel twice.
        QCOMPARE(closed.count(), 1);
    }
};

// The panels are widgets and need a QApplication, which QTEST_MAIN creates when the test is built
// with Qt Widgets.
QTEST_MAIN(UploadStatusTest)
#include "tst_uploadstatus.moc"
