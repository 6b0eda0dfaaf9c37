// The sample results service as a program, for the demo: serves the sample data on 127.0.0.1 and stops
// by itself after its lifetime.
#include "tools/sample-service/SampleService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the results service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the JSON files."),
        QStringLiteral("folder"), QStringLiteral(ARDENTA_SAMPLE_DATA));
    const QCommandLineOption lifetimeOption(QStringLiteral("lifetime"),
        QStringLiteral("Seconds after which the service stops."), QStringLiteral("seconds"),
        QStringLiteral("3600"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
        QStringLiteral("Milliseconds by which every answer is held back, to watch progress arrive."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ portOption, dataOption, lifetimeOption, delayOption });
    parser.process(app);

    SampleService service(parser.value(dataOption));
    QTextStream out(stdout);
    // A port text that is not a number parses as 0, the same request for any free port as the
    // default. The cast keeps the low 16 bits, so 65536 also ends up as 0.
    if (!service.Start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "sample-service: cannot listen on 127.0.0.1\n";
        return 1;
    }
    // The fault's empty path matches every request and times of -1 never runs out, so a delay of
    // 250 holds back each answer by 250 ms while its status and body stay the endpoint's own.
    if (const int delay = parser.value(delayOption).toInt(); delay > 0) {
        SampleFault slow;
        slow.delayMs = delay;
        slow.times = -1;
        service.Script(slow);
    }
    // Only after Start is the real port known when 0 was asked for. Qt::endl flushes, so a program
    // reading this through a pipe gets the address before the event loop begins.
    out << "serviceBaseAddress=" << service.BaseAddress() << Qt::endl;
    // The timer takes milliseconds: 3600 becomes 3600000. A lifetime of 0 quits as soon as the
    // event loop runs.
    QTimer::singleShot(parser.value(lifetimeOption).toInt() * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
