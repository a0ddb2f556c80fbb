/*
 * Tests how SourceLogo draws. Each test paints a look, or a source's logo, onto a transparent
 * square image and then finds where pixels of a known colour land. render sizes the image from the
 * look, boundsOf finds the box around one colour, and onlyColour checks that a bare logo uses its
 * tint alone. Glyph boxes are centred on (20, 20) and allowed one pixel of slack on each side. The
 * widget forms are checked to draw what the static paint draws, to take their given size and to
 * carry their name for accessibility.
 */
#include "Styling/PreviewPalettes.h"
#include "Styling/SourceLogo.h"
#include "TestSupport/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace mivo;

namespace {

// The icon drawn at 1:1 on a transparent square of its own size.
QImage render(const SourceLogo::Look& look)
{
    // Rounds the look's size up so a fractional size still fits: a size of 40 gives a 40×40 image,
    // and 40.3 would give 41×41.
    const int side = int(std::ceil(look.size));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so without this fill leftover bytes could be
    // counted by boundsOf as drawn pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SourceLogo::paint(painter, QRectF(0, 0, side, side), look, PreviewPalettes::light());
    return image;
}

// The bounds of the pixels of `colour` (alpha ignored, channels within a small tolerance).
QRect boundsOf(const QImage& image, const QColor& colour)
{
    // A null QRect united with a 1×1 rect becomes that rect, so the bounds grow from the first
    // match. They stay empty when nothing matches, which the callers test with isEmpty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            // Pixels below alpha 200 are skipped because antialiased edges, blended towards
            // transparent, would not match the colour reliably.
            if (pixel.alpha() < 200)
                continue;
            // qUnpremultiply divides the channels by alpha, so a nearly opaque pixel compares with
            // its full colour.
            const QColor opaque = QColor::fromRgb(QRgb(qUnpremultiply(image.pixel(x, y))));
            // Each channel must lie within 7 of the target (the test is strictly less than 8):
            // white 255 matches 248 but not 247.
            if (std::abs(opaque.red() - colour.red()) < 8 && std::abs(opaque.green() - colour.green()) < 8
                && std::abs(opaque.blue() - colour.blue()) < 8)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Whether every visible pixel has the colour of `colour`.
bool onlyColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = qUnpremultiply(image.pixel(x, y));
            // The cutoff here is 128, lower than boundsOf's 200, so half-transparent edge pixels
            // must carry the tint as well. Differences of up to 8 pass.
            if (qAlpha(pixel) < 128)
                continue;
            if (std::abs(qRed(pixel) - colour.red()) > 8 || std::abs(qGreen(pixel) - colour.green()) > 8
                || std::abs(qBlue(pixel) - colour.blue()) > 8)
                return false;
        }
    }
    return true;
}

// Two fixed colours, far apart from each other and from white, so that chip, tint and a white
// glyph can be told apart by colour.
const QColor kChip(200, 30, 60);
const QColor kTint(20, 120, 220);

} // namespace

class ServiceIconTest : public QObject {
    Q_OBJECT

private slots:
    // Where the glyph may land: a chip keeps it within 58 % of the side, a bare
    // asset fills the square, a missing asset falls back to the symbol at 80 %.
    void glyphStaysInItsBox_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<qreal>("boxSide");

        // A chip's box is 40 × 0.58 = 23.2 pixels wide. The symbol fallback shrinks that by 0.8
        // again, to 18.56.
        QTest::newRow("asset on a chip") << "ServiceSpotify" << true << 40 * 0.58;
        QTest::newRow("symbol on a chip") << "NoSuchAsset" << true << 40 * 0.58 * 0.8;
        QTest::newRow("bare asset") << "ServiceSpotify" << false << 40.0;
        QTest::newRow("bare symbol") << "NoSuchAsset" << false << 40 * 0.8;
    }
    void glyphStaysInItsBox()
    {
        QFETCH(QString, asset);
        QFETCH(bool, chip);
        QFETCH(qreal, boxSide);

        // Bare rows leave the chip colour empty. The asset name decides whether an asset or the
        // music.note symbol is drawn.
        SourceLogo::Look look { asset, 40, ThemeColor::fixed(kTint),
            chip ? std::optional(ThemeColor::fixed(kChip)) : std::nullopt, QStringLiteral("music.note"),
            QStringLiteral("Spotify") };
        const QImage image = render(look);
        // On a chip the glyph is looked for in white; without one it is looked for in the tint.
        const QRect glyph = boundsOf(image, chip ? QColor(Qt::white) : kTint);
        QVERIFY2(!glyph.isEmpty(), "nothing of the glyph was drawn");

        // The box is centred in the 40-pixel square: for 23.2 it spans 8.4 to 31.6, and the
        // one-pixel slack below widens that to 7.4 to 32.6.
        const QRectF box(20 - boxSide / 2, 20 - boxSide / 2, boxSide, boxSide);
        QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(QRectF(glyph)),
            qPrintable(QStringLiteral("glyph %1,%2 %3x%4 leaves its box of %5")
                           .arg(glyph.x())
                           .arg(glyph.y())
                           .arg(glyph.width())
                           .arg(glyph.height())
                           .arg(boxSide)));
        // Only bare logos are checked this way, since on a chip the chip's own colour covers the
        // square.
        if (!chip)
            QVERIFY2(onlyColour(image, kTint), "a bare logo is drawn in the tint alone");
    }

    // The chip fills the square up to rounded corners of 28 % of the side.
    void chipIsARoundedSquare()
    {
        const SourceLogo::Look look { QStringLiteral("ServiceSpotify"), 40, ThemeColor::primary(),
            ThemeColor::fixed(kChip), QStringLiteral("music.note"), QStringLiteral("Spotify") };
        const QImage image = render(look);
        // Opposite corners stay fully transparent because the rounded corners cut them away.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(39, 39)), 0);
        // The middle of each edge checked is pure chip colour, so the chip reaches the square's
        // edges away from the corners.
        QCOMPARE(QColor(image.pixel(20, 1)), kChip);
        QCOMPARE(QColor(image.pixel(1, 20)), kChip);
        QCOMPARE(QColor(image.pixel(38, 20)), kChip);
        // 28 % of 40 is 11.2.
        QCOMPARE(SourceLogo::cornerRadius(40), 11.2);
    }

    // A source's logo keeps its own padding of 24 % on each edge: its glyph
    // stays within 52 % of the side, where a service icon's takes 58 %.
    void sourceLogoKeepsItsPadding()
    {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            SourceLogo::paint(painter, QRectF(0, 0, 40, 40), QStringLiteral("ServiceSpotify"), kChip);
        }
        const QRect glyph = boundsOf(image, Qt::white);
        QVERIFY2(!glyph.isEmpty(), "nothing of the glyph was drawn");
        // 40 × 0.52 = 20.8, so the box spans 9.6 to 30.4 before the one-pixel slack.
        const qreal boxSide = 40 * 0.52;
        const QRectF box(20 - boxSide / 2, 20 - boxSide / 2, boxSide, boxSide);
        QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(QRectF(glyph)),
            qPrintable(QStringLiteral("glyph %1x%2 leaves its box of %3")
                           .arg(glyph.width())
                           .arg(glyph.height())
                           .arg(boxSide)));
        // The widget of a source draws the same.
        SourceLogo widget(
            QStringLiteral("ServiceSpotify"), ThemeColor::fixed(kChip), QStringLiteral("Spotify"), 40);
        QImage drawn(40, 40, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // Renders the widget into an image of the same size. Equal white bounds show that the
        // widget paints as the static paint did.
        widget.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(boundsOf(drawn, Qt::white), glyph);
    }

    void widgetIsItsSizeAndNamed()
    {
        SourceLogo icon(QStringLiteral("ServiceVPN"), 22, ThemeColor::primary(), std::nullopt,
            QStringLiteral("lock.shield"), QStringLiteral("VPN"));
        QCOMPARE(icon.size(), QSize(22, 22));
        QCOMPARE(icon.accessibleName(), QStringLiteral("VPN"));
    }
};

MIVO_TEST_WIDGETS(ServiceIconTest)
#include "tst_serviceicon.moc"
