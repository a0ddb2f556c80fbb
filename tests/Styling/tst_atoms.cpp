/*
 * Checks the small styling widgets against offscreen renders: the source logo, the source badge,
 * the status pill and the confidence meter. Each test looks at their size hints, their accessible
 * name, role and value, and the values they derive from their inputs. Data-driven slots pair a
 * _data function that builds rows with a test body that fetches them. The render rows hold
 * factories, so each widget is built fresh when its row runs. Two helpers read accessibility text
 * and role through QAccessible, and metaFrom builds track metadata whose third field carries the
 * source string under test.
 */
#include "Styling/ConfidenceMeter.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/SourceBadge.h"
#include "Styling/SourceLogo.h"
#include "Styling/StatusPill.h"
#include "TestSupport/TestMain.h"

#include <QAccessible>
#include <QtTest>
#include <functional>
#include <limits>
#include <memory>

using namespace mivo;

using OptionalText = std::optional<QString>;
using OptionalStyle = std::optional<Tokens::Source::DownloadSourceStyle>;

using Factory = std::function<QWidget*()>;

namespace {

QString accessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // Without an accessibility interface this yields an empty string, so a missing interface makes
    // the comparisons fail instead of dereferencing null.
    return iface ? iface->text(which) : QString();
}

QAccessible::Role accessibleRole(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // NoRole is returned when no interface exists; no row expects it, so a missing interface fails
    // the role check.
    return iface ? iface->role() : QAccessible::NoRole;
}

TrackMeta metaFrom(const char* source)
{
    // Only the third field differs between callers: it is the source string the badge looks up, so
    // callers pass the exact case they want to test.
    return TrackMeta { QStringLiteral("mp3"), QStringLiteral("320"), QString::fromLatin1(source) };
}

} // namespace

class TestAtoms : public QObject {
    Q_OBJECT

private slots:
    // Each atom renders offscreen in both appearances at its natural size and is
    // one element for assistive technology with the right name.
    void rendersInBothPalettes_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QSize>("exactSize");
        QTest::addColumn<QString>("accessibleName");
        // The role is kept as an int column and compared after casting the fetched role to int as
        // well.
        QTest::addColumn<int>("role");

        // Every row below is added once per entry here, so each of the seven atom rows exists in a
        // light and a dark form, fourteen rows in all.
        const std::pair<const char*, QPalette> palettes[]
            = { { "light", PreviewPalettes::light() }, { "dark", PreviewPalettes::dark() } };
        for (const auto& [appearance, palette] : palettes) {
            const QByteArray suffix = QByteArray(", ") + appearance;
            // The init-capture copies the palette because a structured binding cannot be captured
            // directly before C++20; each factory captures withPalette by copy, so the palette
            // outlives the loop.
            const auto withPalette = [palette = palette](QWidget* w) {
                w->setPalette(palette);
                return w;
            };
            // Rows hold factories rather than widgets, so no widget exists until the test body
            // calls make(); only the logo rows fix an exact size, equal to the side they request.
            QTest::newRow("logo, playlist source" + suffix)
                << Factory([=] { return withPalette(new SourceLogo(PlaylistSourceId::spotify, 56)); })
                << QSize(56, 56) << QStringLiteral("Spotify") << int(QAccessible::Graphic);
            QTest::newRow("logo, download source" + suffix)
                << Factory([=] { return withPalette(new SourceLogo(SourceId::soundcloud, 22)); })
                << QSize(22, 22) << QStringLiteral("SoundCloud") << int(QAccessible::Graphic);
            QTest::newRow("badge" + suffix)
                << Factory([=] { return withPalette(new SourceBadge(std::optional(metaFrom("bandcamp")))); })
                << QSize() << QStringLiteral("Source Bandcamp") << int(QAccessible::StaticText);
            // This is the same source as the row above, but capitalised: the lookup is
            // case-sensitive, so the badge falls back to the Unknown name.
            QTest::newRow("badge, unknown source" + suffix)
                << Factory([=] { return withPalette(new SourceBadge(std::optional(metaFrom("Bandcamp")))); })
                << QSize() << QStringLiteral("Source Unknown") << int(QAccessible::StaticText);
            QTest::newRow("pill" + suffix) << Factory([=] {
                return withPalette(new StatusPill(StatusRole::working, QStringLiteral("Tagging")));
            }) << QSize() << QStringLiteral("Tagging")
                                           << int(QAccessible::StaticText);
            QTest::newRow("prominent pill" + suffix) << Factory([=] {
                return withPalette(
                    new StatusPill(StatusRole::failed, QStringLiteral("No match found"), true));
            }) << QSize() << QStringLiteral("No match found")
                                                     << int(QAccessible::StaticText);
            // The true flag is the form that shows a percent label;
            // meterWithoutPercentNeedsLessRoom compares it with the false form.
            QTest::newRow("meter" + suffix)
                << Factory([=] { return withPalette(new ConfidenceMeter(0.87, true)); }) << QSize()
                << QStringLiteral("Match confidence") << int(QAccessible::ProgressBar);
        }
    }
    void rendersInBothPalettes()
    {
        QFETCH(Factory, make);
        QFETCH(QSize, exactSize);
        QFETCH(QString, accessibleName);
        QFETCH(int, role);
        // The widget has no parent, so the unique_ptr is its only owner and deletes it when the
        // row ends.
        std::unique_ptr<QWidget> widget(make());
        // Resizing to the hint first means the grab and the size checks see the natural size, not
        // the default geometry of a widget that was never shown.
        widget->resize(widget->sizeHint());
        const QPixmap pixmap = widget->grab();
        QVERIFY(!pixmap.isNull());
        QVERIFY(widget->width() > 0 && widget->height() > 0);
        // An invalid QSize marks rows whose size depends on text metrics, so only the logos are
        // held to exact pixels.
        if (exactSize.isValid())
            QCOMPARE(widget->size(), exactSize);
        QCOMPARE(accessibleText(widget.get(), QAccessible::Name), accessibleName);
        QCOMPARE(int(accessibleRole(widget.get())), role);
    }

    void logoGeometry_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("radius");
        // Both rows fit padding at 0.24 of the side and radius at 0.28: 56 × 0.24 = 13.44 and 22 ×
        // 0.28 = 6.16.
        QTest::newRow("header") << 56.0 << 13.44 << 15.68;
        QTest::newRow("sidebar") << 22.0 << 5.28 << 6.16;
    }
    void logoGeometry()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, padding);
        QFETCH(qreal, radius);
        // A fuzzy comparison is used because products such as 56 × 0.24 are not exact in binary
        // floating point.
        QVERIFY(qFuzzyCompare(SourceLogo::padding(size), padding));
        QVERIFY(qFuzzyCompare(SourceLogo::cornerRadius(size), radius));
    }

    void logoTakesTheServiceIdentity()
    {
        // A playlist source and a download source both map to an asset name, a source accent token
        // and a display name.
        const SourceLogo spotify(PlaylistSourceId::spotify, 36);
        QCOMPARE(spotify.asset(), QStringLiteral("ServiceSpotify"));
        QCOMPARE(spotify.accent(), Tokens::Source::spotify());
        QCOMPARE(spotify.name(), QStringLiteral("Spotify"));
        const SourceLogo youtube(SourceId::youtube, 36);
        QCOMPARE(youtube.asset(), QStringLiteral("ServiceYouTube"));
        QCOMPARE(youtube.accent(), Tokens::Source::youtube());
        // A size that is not a usable length is kept within bounds rather than failing.
        const SourceLogo broken(SourceId::youtube, std::numeric_limits<double>::quiet_NaN());
        // NaN falls to the lower bound, an empty 0 × 0 logo.
        QCOMPARE(broken.size(), QSize(0, 0));
        const SourceLogo huge(SourceId::youtube, 1e300);
        // 1e300 is clamped to 4096 on each side.
        QCOMPARE(huge.size(), QSize(4096, 4096));
    }

    void badgeFromMeta_data()
    {
        QTest::addColumn<bool>("hasMeta");
        QTest::addColumn<OptionalText>("source");
        QTest::addColumn<OptionalStyle>("style");
        const OptionalStyle none;
        const OptionalStyle bandcamp = Tokens::Source::DownloadSourceStyle { QStringLiteral("Bandcamp"),
            Tokens::Source::bandcamp(), QStringLiteral("ServiceBandcamp") };
        // Both the capitalised and the empty source resolve to this style: the name Unknown, the
        // secondary colour and no asset.
        const OptionalStyle unknown = Tokens::Source::DownloadSourceStyle { QStringLiteral("Unknown"),
            ThemeColor::secondary(), std::nullopt };
        // Missing metadata, and metadata without a source, give no style at all, unlike a source
        // that is present but not recognised.
        QTest::newRow("no meta") << false << OptionalText() << none;
        QTest::newRow("meta without source") << true << OptionalText() << none;
        QTest::newRow("known source") << true << OptionalText(QStringLiteral("bandcamp")) << bandcamp;
        QTest::newRow("capitalised source") << true << OptionalText(QStringLiteral("Bandcamp")) << unknown;
        QTest::newRow("empty source") << true << OptionalText(QString()) << unknown;
    }
    void badgeFromMeta()
    {
        QFETCH(bool, hasMeta);
        QFETCH(OptionalText, source);
        QFETCH(OptionalStyle, style);
        std::optional<TrackMeta> meta;
        if (hasMeta)
            meta = TrackMeta { std::nullopt, std::nullopt, source };
        QWidget row;
        // The stack widget owns the badge and deletes it at scope exit; isVisibleTo is measured
        // against it even though neither is ever shown.
        const auto* badge = new SourceBadge(meta, &row);
        QCOMPARE(badge->sourceStyle(), style);
        // Without a style the badge takes no room and is never shown.
        QCOMPARE(badge->isVisibleTo(&row), style.has_value());
        QCOMPARE(badge->sizeHint().isEmpty(), !style.has_value());
    }

    void badgeIconTakesRoom()
    {
        const SourceBadge known(std::optional(metaFrom("youtube")));
        const SourceBadge plain(OptionalStyle(Tokens::Source::DownloadSourceStyle {
            QStringLiteral("YouTube"), Tokens::Source::youtube(), std::nullopt }));
        // The two badges differ only in whether the style has an asset; the icon adds exactly 16
        // px of width.
        QCOMPARE(known.sizeHint().width() - plain.sizeHint().width(), 16);
    }

    void pillFollowsItsText()
    {
        StatusPill pill(StatusRole::queued, QStringLiteral("Queued"));
        const QSize before = pill.sizeHint();
        pill.setText(QStringLiteral("Queued for a long while"));
        // Longer text must widen the hint, and the accessible name must follow the new text.
        QVERIFY(pill.sizeHint().width() > before.width());
        QCOMPARE(accessibleText(&pill, QAccessible::Name), QStringLiteral("Queued for a long while"));
        pill.setProminent(true);
        // Turning on prominence must not make the pill narrower than it was with the short text.
        QVERIFY(pill.sizeHint().width() >= before.width());
    }

    void meterValue_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("percent");
        QTest::addColumn<ThemeColor>("tint");
        constexpr double inf = std::numeric_limits<double>::infinity();
        // Going by these rows, the tint is orange below 0.5, yellow from 0.5 up to just below
        // 0.75, and green from 0.75.
        QTest::newRow("half is not below half") << 0.5 << 0.5 << 50 << ThemeColor::yellow();
        // 0.4999 rounds to 50 % yet stays orange, so the tint comes from the stored value, not the
        // rounded percent; 0.7499 likewise shows 75 % but is yellow.
        QTest::newRow("just below half") << 0.4999 << 0.4999 << 50 << ThemeColor::orange();
        QTest::newRow("three quarters") << 0.75 << 0.75 << 75 << ThemeColor::green();
        QTest::newRow("just below three quarters") << 0.7499 << 0.7499 << 75 << ThemeColor::yellow();
        // 0.125 gives 12.5 %, which rounds up to 13.
        QTest::newRow("half percent rounds away from zero") << 0.125 << 0.125 << 13 << ThemeColor::orange();
        // Out-of-range inputs are clamped into 0 to 1 before they are stored; NaN is stored as 0,
        // and infinities as the nearer bound.
        QTest::newRow("above one") << 1.3 << 1.0 << 100 << ThemeColor::green();
        QTest::newRow("below zero") << -0.2 << 0.0 << 0 << ThemeColor::orange();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0 << ThemeColor::orange();
        QTest::newRow("infinity") << inf << 1.0 << 100 << ThemeColor::green();
        QTest::newRow("negative infinity") << -inf << 0.0 << 0 << ThemeColor::orange();
        QTest::newRow("huge") << 1e300 << 1.0 << 100 << ThemeColor::green();
    }
    void meterValue()
    {
        QFETCH(double, input);
        QFETCH(double, stored);
        QFETCH(int, percent);
        QFETCH(ThemeColor, tint);
        ConfidenceMeter meter(input, true);
        QCOMPARE(meter.value(), stored);
        QCOMPARE(meter.percent(), percent);
        QCOMPARE(meter.tint(), tint);
        QCOMPARE(meter.percentText(), QStringLiteral("%1%").arg(percent));
        // The value text spells out the word percent, while percentText uses the sign.
        QCOMPARE(accessibleText(&meter, QAccessible::Value), QStringLiteral("%1 percent").arg(percent));
        QCOMPARE(accessibleText(&meter, QAccessible::Name), QStringLiteral("Match confidence"));
        // A screen reader reads a gauge's value from its value, as a share of its range.
        QAccessibleValueInterface* gauge = QAccessible::queryAccessibleInterface(&meter)->valueInterface();
        QVERIFY(gauge);
        // The value interface reports the whole percent on a 0 to 100 range, not the stored
        // fraction.
        QCOMPARE(gauge->currentValue().toInt(), percent);
        QCOMPARE(gauge->minimumValue().toInt(), 0);
        QCOMPARE(gauge->maximumValue().toInt(), 100);
    }

    void meterWithoutPercentNeedsLessRoom()
    {
        const ConfidenceMeter with(0.87, true);
        const ConfidenceMeter without(0.87, false);
        QVERIFY(without.minimumSizeHint().width() < with.minimumSizeHint().width());
        // const_cast is needed only because the helper takes a non-const pointer; the value text
        // is present even when the percent label is off.
        QCOMPARE(accessibleText(const_cast<ConfidenceMeter*>(&without), QAccessible::Value),
            QStringLiteral("87 percent"));
    }
};

MIVO_TEST_WIDGETS(TestAtoms)
#include "tst_atoms.moc"
