/*
 * Pins the values of the design tokens and the styling that each source, status role and download
 * phase maps to. Most checks are data-driven: a _data slot lists each enum value beside its
 * expected name, asset, symbol or colour, and the matching slot compares the two. Later tests
 * resolve ThemeColors against the light and dark preview palettes. They check which colours stay
 * fixed and which follow the palette, that secondary follows the window text colour, and how
 * repeated opacity combines and clamps.
 */
#include "Styling/PreviewPalettes.h"
#include "Styling/Tokens.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;
namespace Source = Tokens::Source;

using OptionalText = std::optional<QString>;

class TestTokens : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a spacing, radius or artwork token with its expected integer, so changing a
    // token also means updating this table.
    void lengths_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("space xxs") << Tokens::Space::xxs << 2;
        QTest::newRow("space xs") << Tokens::Space::xs << 4;
        QTest::newRow("space sm") << Tokens::Space::sm << 8;
        QTest::newRow("space md") << Tokens::Space::md << 12;
        QTest::newRow("space lg") << Tokens::Space::lg << 16;
        QTest::newRow("space xl") << Tokens::Space::xl << 24;
        QTest::newRow("space xxl") << Tokens::Space::xxl << 32;
        QTest::newRow("radius chip") << Tokens::Radius::chip << 6;
        QTest::newRow("radius control") << Tokens::Radius::control << 8;
        QTest::newRow("radius card") << Tokens::Radius::card << 12;
        QTest::newRow("radius panel") << Tokens::Radius::panel << 16;
        QTest::newRow("art row") << Tokens::Art::row << 30;
        QTest::newRow("art sidebar") << Tokens::Art::sidebar << 22;
        QTest::newRow("art header") << Tokens::Art::header << 56;
        QTest::newRow("art inspector") << Tokens::Art::inspector << 64;
    }
    void lengths()
    {
        QFETCH(int, value);
        QFETCH(int, expected);
        QCOMPARE(value, expected);
    }

    void playlistSources_data()
    {
        // The enum type must be registered with Qt's meta-type system for it to serve as a test
        // column.
        QTest::addColumn<PlaylistSourceId>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("apple") << PlaylistSourceId::apple << "Apple Music"
                               << "ServiceAppleMusic" << QColor(0xFC, 0x3C, 0x44) << "music.note";
        QTest::newRow("spotify") << PlaylistSourceId::spotify << "Spotify"
                                 << "ServiceSpotify" << QColor(0x1E, 0xD7, 0x60) << "music.note.list";
    }
    void playlistSources()
    {
        QFETCH(PlaylistSourceId, source);
        QFETCH(QString, name);
        QFETCH(QString, asset);
        QFETCH(QColor, accent);
        QFETCH(QString, symbol);
        QCOMPARE(Source::displayName(source), name);
        QCOMPARE(Source::logoAsset(source), asset);
        // Source accents are compared with ThemeColor::fixed, so they must not vary with the
        // palette; coloursResolveAgainstThePalette checks this from the other side.
        QCOMPARE(Source::accent(source), ThemeColor::fixed(accent));
        QCOMPARE(Source::sfSymbol(source), symbol);
    }

    void downloadSources_data()
    {
        QTest::addColumn<SourceId>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("soulseek") << SourceId::soulseek << "Soulseek"
                                  << "ServiceSoulseek" << QColor(0x2D, 0x7D, 0xD2);
        QTest::newRow("bandcamp") << SourceId::bandcamp << "Bandcamp"
                                  << "ServiceBandcamp" << QColor(0x1D, 0xA0, 0xC3);
        QTest::newRow("soundcloud") << SourceId::soundcloud << "SoundCloud"
                                    << "ServiceSoundCloud" << QColor(0xFF, 0x55, 0x00);
        QTest::newRow("youtube") << SourceId::youtube << "YouTube"
                                 << "ServiceYouTube" << QColor(0xFF, 0x00, 0x00);
    }
    void downloadSources()
    {
        QFETCH(SourceId, source);
        QFETCH(QString, name);
        QFETCH(QString, asset);
        QFETCH(QColor, accent);
        QCOMPARE(Source::displayName(source), name);
        QCOMPARE(Source::logoAsset(source), asset);
        QCOMPARE(Source::accent(source), ThemeColor::fixed(accent));
        // The text form recognises exactly the raw value and gives the same identity.
        const Source::DownloadSourceStyle style = Source::downloadStyle(rawString(source));
        // Compares the whole style aggregate at once: label, colour and asset.
        QCOMPARE(style, (Source::DownloadSourceStyle { name, ThemeColor::fixed(accent), asset }));
    }

    void unrecognisedDownloadSource_data()
    {
        QTest::addColumn<OptionalText>("raw");
        // These rows show that matching is case-sensitive and does no trimming, and that a display
        // name is not accepted in place of the raw value.
        QTest::newRow("display name") << OptionalText(QStringLiteral("SoundCloud"));
        QTest::newRow("capitalised") << OptionalText(QStringLiteral("Bandcamp"));
        QTest::newRow("leading space") << OptionalText(QStringLiteral(" youtube"));
        QTest::newRow("trailing newline") << OptionalText(QStringLiteral("soulseek\n"));
        QTest::newRow("other source") << OptionalText(QStringLiteral("deezer"));
        // An empty string and an absent value both fall back, the same as an unknown name.
        QTest::newRow("empty") << OptionalText(QString());
        QTest::newRow("absent") << OptionalText();
    }
    void unrecognisedDownloadSource()
    {
        QFETCH(OptionalText, raw);
        const Source::DownloadSourceStyle style = Source::downloadStyle(raw);
        QCOMPARE(style.label, QStringLiteral("Unknown"));
        QCOMPARE(style.color, ThemeColor::secondary());
        // An unknown source has no asset at all, not an empty asset name.
        QCOMPARE(style.asset, std::nullopt);
    }

    void statusRoles_data()
    {
        QTest::addColumn<StatusRole>("role");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<ThemeColor>("color");
        // Several roles share a colour: queued and skipped use secondary, and done and present use
        // green. Only their symbols tell them apart.
        QTest::newRow("queued") << StatusRole::queued << "circle" << ThemeColor::secondary();
        QTest::newRow("working") << StatusRole::working << "arrow.triangle.2.circlepath"
                                 << ThemeColor::accent();
        QTest::newRow("review") << StatusRole::review << "exclamationmark.triangle.fill"
                                << ThemeColor::orange();
        QTest::newRow("done") << StatusRole::done << "checkmark.circle.fill" << ThemeColor::green();
        QTest::newRow("failed") << StatusRole::failed << "xmark.circle.fill" << ThemeColor::red();
        QTest::newRow("skipped") << StatusRole::skipped << "minus.circle" << ThemeColor::secondary();
        QTest::newRow("present") << StatusRole::present << "checkmark.seal.fill" << ThemeColor::green();
    }
    void statusRoles()
    {
        QFETCH(StatusRole, role);
        QFETCH(QString, symbol);
        QFETCH(ThemeColor, color);
        QCOMPARE(Tokens::Status::symbol(role), symbol);
        QCOMPARE(Tokens::Status::color(role), color);
    }

    void phases_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::newRow("searching") << Phase::searching << "magnifyingglass"
                                   << "Searching";
        QTest::newRow("downloading") << Phase::downloading << "arrow.down.circle"
                                     << "Downloading";
        QTest::newRow("converting") << Phase::converting << "waveform"
                                    << "Converting";
        QTest::newRow("tagging") << Phase::tagging << "tag"
                                 << "Tagging";
        QTest::newRow("verifying") << Phase::verifying << "checkmark.shield"
                                   << "Verifying";
    }
    void phases()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        QCOMPARE(Tokens::PhaseStyle::symbol(phase), symbol);
        QCOMPARE(Tokens::PhaseStyle::label(phase), label);
    }

    // Service colours are the same in both appearances; the named status colours
    // follow the palette they are drawn in (secondary text its opacity too, to
    // stay legible on it).
    void coloursResolveAgainstThePalette_data()
    {
        QTest::addColumn<ThemeColor>("color");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("apple") << Source::apple() << true;
        QTest::newRow("soulseek") << Source::soulseek() << true;
        // The unknown-source fallback is the secondary colour, so unlike the service accents it is
        // expected to change with the palette.
        QTest::newRow("unknown source") << Source::downloadStyle(std::nullopt).color << false;
        QTest::newRow("done") << Tokens::Status::color(StatusRole::done) << false;
        QTest::newRow("working") << Tokens::Status::color(StatusRole::working) << false;
        QTest::newRow("review") << Tokens::Status::color(StatusRole::review) << false;
    }
    void coloursResolveAgainstThePalette()
    {
        QFETCH(ThemeColor, color);
        QFETCH(bool, fixed);
        const QColor light = color.resolve(PreviewPalettes::light());
        const QColor dark = color.resolve(PreviewPalettes::dark());
        QVERIFY(light.isValid() && dark.isValid());
        // Alpha is compared on its own only for the fixed colours. It is checked in addition to
        // the equality test below.
        if (fixed)
            QCOMPARE(light.alpha(), dark.alpha());
        // Requires exact equality across palettes for fixed colours and a difference for every
        // palette-following one.
        QCOMPARE(light == dark, fixed);
    }

    void secondaryFollowsTheTextColour()
    {
        QPalette palette = PreviewPalettes::light();
        // A red window text makes it visible which palette role secondary draws from.
        palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
        const QColor secondary = ThemeColor::secondary().resolve(palette);
        // rgb() drops alpha, so only the red, green and blue channels must match the text colour.
        QCOMPARE(secondary.rgb(), QColor(200, 0, 0).rgb());
        // The opacity must be strictly between 0 and 255: translucent but never invisible.
        QVERIFY(secondary.alpha() < 255 && secondary.alpha() > 0);
        // Accent resolves to the palette's Highlight exactly, with no opacity applied.
        QCOMPARE(ThemeColor::accent().resolve(palette), palette.color(QPalette::Highlight));
    }

    void opacityMultiplies_data()
    {
        QTest::addColumn<qreal>("first");
        QTest::addColumn<qreal>("second");
        QTest::addColumn<int>("alpha");
        // Opacities multiply: 0.5 × 0.5 = 0.25, and 0.25 × 255 = 63.75, which the check accepts as
        // 64 within its tolerance of one.
        QTest::newRow("half of half") << 0.5 << 0.5 << 64;
        // 3.0 × 1.0 clamps to full opacity (255), a negative product clamps to 0, and NaN also
        // ends fully transparent.
        QTest::newRow("above one clamps") << 3.0 << 1.0 << 255;
        QTest::newRow("negative clamps") << -1.0 << 1.0 << 0;
        QTest::newRow("NaN is invisible") << qQNaN() << 1.0 << 0;
    }
    void opacityMultiplies()
    {
        QFETCH(qreal, first);
        QFETCH(qreal, second);
        QFETCH(int, alpha);
        const QColor c
            = Source::spotify().withOpacity(first).withOpacity(second).resolve(PreviewPalettes::light());
        // Allows a difference of one to cover rounding of the scaled alpha.
        QVERIFY(std::abs(c.alpha() - alpha) <= 1);
        // Opacity changes only alpha; the fixed Spotify colour keeps its channels.
        QCOMPARE(c.rgb(), QColor(0x1E, 0xD7, 0x60).rgb());
    }
};

MIVO_TEST_WIDGETS(TestTokens)
#include "tst_tokens.moc"
