/*
 * Answers requests below "help/" with two HTML pages held as text and one picture drawn on demand.
 * AnswerHelpPage picks by the path segment the route table captured, and the pages refer to each
 * other and to the picture by relative addresses, so they work on any port.
 */
#include "tools/sample-service/HelpPages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
SampleResponse Html(const QByteArray& body)
{
    SampleResponse r;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

// The script would replace the title, so a viewer that runs scripts shows itself by the changed
// title.
const QByteArray indexPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Kelvaro help</title>
<script>document.title = "scripts never run";</script></head>
<body>
<h1>Kelvaro help</h1>
<p>Kelvaro records the results of your centre's competition day: times, distances and high-jump
attempts, on a touch keypad, with or without an internet connection.</p>
<p><img src="track.png" alt="The track" width="240" height="120"></p>
<h2>Before you start</h2>
<p>You need a mobile user login from your centre administrator. Your centre's results are then
downloaded once, and the day works offline.</p>
<p><a href="signing-in">Signing in, step by step</a></p>
</body></html>
)";

const QByteArray signingInPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Signing in</title></head>
<body>
<h1>Signing in</h1>
<ol>
<li>Type the user name and the password of your mobile user login.</li>
<li>Press Sign In. The first sign-in downloads your centre's members and events.</li>
<li>Your login is kept, so the next start takes you straight to the day's events.</li>
</ol>
<p><a href="./">Back to the help page</a></p>
</body></html>
)";

// A running track seen from above: a green infield inside a red oval with white lanes.
QByteArray TrackPicture()
{
    QImage image(240, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0x3A, 0x2E));
    // The radius is half the height, 56 of 112 here and 28 of 56 for the infield, which makes both
    // ends half circles.
    p.drawRoundedRect(QRectF(4, 4, 232, 112), 56, 56);
    p.setBrush(QColor(0x3C, 0x9A, 0x4A));
    p.drawRoundedRect(QRectF(36, 32, 168, 56), 28, 28);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.5));
    for (int lane = 1; lane < 4; ++lane) {
        // Lane 1 has inset 12, so a 216 by 96 outline with radius 48; lane 3 has inset 28, so 184
        // by 64 with radius 32. The radius shrinks with the inset and stays half the height.
        const qreal inset = 4 + lane * 8;
        p.drawRoundedRect(
            QRectF(inset, inset, 240 - 2 * inset, 120 - 2 * inset), 56 - lane * 8, 56 - lane * 8);
    }
    // Painting must have ended before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
} // namespace

SampleResponse AnswerHelpPage(const SampleContext&, const ReceivedRequest&, const QStringList& args)
{
    // The "help/" route captures no segment, so value(0) is empty and selects the index page.
    const QString name = args.value(0);
    if (name.isEmpty())
        return Html(indexPage);
    if (name == QLatin1String("signing-in"))
        return Html(signingInPage);
    if (name == QLatin1String("track.png")) {
        SampleResponse r;
        r.contentType = "image/png";
        r.body = TrackPicture();
        return r;
    }
    SampleResponse r = Html("<html><body><p>Not found.</p></body></html>");
    r.status = 404;
    return r;
}
