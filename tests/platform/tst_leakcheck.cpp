#include <QProcess>
#include <QtTest>

namespace {
const char* const ChildVariable = "ARDENTA_LEAK_CHECK_CHILD";
}

// Run only in the child process: a test slot that passes but frees nothing. Its allocations have Qt's
// meta-call frames in their stacks, as every allocation made in a slot does.
class DeliberateLeak : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaksAnObjectAndAnArray()
    {
        new QObject;
        QVERIFY(new int[100]);
    }
};

// Leak checking only helps if it is on in the test processes and sees leaks made in our own slots; a
// suppression of a whole Qt library, or options lost on the way from the test command, would silently
// hide them all. Runs a child copy of this program with the environment the tests get.
class LeakCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leakInATestSlotFailsTheRun()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("built without AddressSanitizer");
#endif
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray report = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() != 0, report.constData());
        QVERIFY2(report.contains("ERROR: LeakSanitizer: detected memory leaks"), report.constData());
        QVERIFY2(report.contains("Direct leak of 400 byte(s)"), report.constData());
        QVERIFY2(report.contains("DeliberateLeak::leaksAnObjectAndAnArray"), report.constData());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        DeliberateLeak leak;
        return QTest::qExec(&leak, argc, argv);
    }
    LeakCheckTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leakcheck.moc"
