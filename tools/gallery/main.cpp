// Renders every atom, control, surface role, button kind and symbol of the design
// system in the light and dark palettes, and every glass tier, to PNG files:
//
//   mivo-gallery [--scale N] <folder>
//
// A developer tool for looking at the drawing; not part of the application.

#include "App/Translations.h"
#include "Styling/AppStyle.h"
#include "Styling/AssetImages.h"
#include "Styling/Availability.h"
#include "Styling/ButtonStyling.h"
#include "Styling/ConfidenceMeter.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/GlassSurface.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/SourceBadge.h"
#include "Styling/SourceLogo.h"
#include "Styling/StatusPill.h"
#include "Styling/SurfaceStyle.h"
#include "Styling/SwitchButton.h"
#include "Styling/SymbolLabel.h"
#include "Styling/Symbols.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <functional>

using namespace mivo;

namespace {

// Pairs the palette every widget on a page inherits with the suffix that main appends to each file
// stem, so the stem "atoms" with the name "dark" becomes atoms-dark.png.
struct Appearance {
    QString name;
    QPalette palette;
};

// Light comes first, so main writes every light file before any dark one.
QList<Appearance> appearances()
{
    return { { QStringLiteral("light"), PreviewPalettes::light() },
        { QStringLiteral("dark"), PreviewPalettes::dark() } };
}

// The name labels the policy in page captions and forms the file names (surfaces-<name>,
// buttons-<name>, controls-<name>), so it must be usable in a file name; the resolver is what the
// page root receives through GlassEnvironment::set.
struct PolicyCase {
    QString name;
    GlassResolver resolver;
};

// Policies whose tiers differ; glass allowed by policy still draws translucent here.
QList<PolicyCase> policies()
{
    // Apart from "default", which uses the fallback resolver, each case sets exactly one of
    // resolve's five flags, a different one each time, so each image isolates one input.
    return {
        { QStringLiteral("default"), GlassResolver::fallback() },
        { QStringLiteral("glass-allowed"), GlassResolver::resolve(true, false, false, false, false) },
        { QStringLiteral("reduce-transparency"), GlassResolver::resolve(false, true, false, false, false) },
        { QStringLiteral("increase-contrast"), GlassResolver::resolve(false, false, false, true, false) },
    };
}

// Builds a small heading in the placeholder colour; the layout it is added to takes ownership. The
// font is scaled to 80%, so a 10 pt default becomes 8 pt.
QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Auto-filling the background makes the grab show the palette's window colour behind the children.
// Pages whose root is a Backdrop skip this because that widget paints its own background.
QWidget* page(const QPalette& palette)
{
    auto* widget = new QWidget;
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// Takes ownership of the widget and deletes it whether or not the PNG was written, together with
// the whole tree the page built. The boolean result lets main keep going and report failure at the
// end.
bool save(QWidget* widget, const QString& path)
{
    // The widget is never shown, so it is sized to its layout here and polished so the style
    // applies before grab() renders it.
    widget->adjustSize();
    widget->ensurePolished();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << '\n';
    delete widget;
    return ok;
}

QWidget* atomsPage(const QPalette& palette)
{
    QWidget* root = page(palette);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    layout->addWidget(caption(QStringLiteral("SourceLogo — 22, 36, 56")));
    // One row per logo size. Each row holds every PlaylistSourceId, every SourceId and one logo
    // built from an asset name, an explicit grey and a label rather than from an enum.
    for (const qreal size : { 22.0, 36.0, 56.0 }) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto source : allCases<PlaylistSourceId>())
            row->addWidget(new SourceLogo(source, size));
        for (const auto source : allCases<SourceId>())
            row->addWidget(new SourceLogo(source, size));
        row->addWidget(new SourceLogo(QStringLiteral("ServiceVPN"), ThemeColor::fromRgb(90, 90, 100),
            QStringLiteral("Corvane VPN"), size));
        row->addStretch();
        layout->addLayout(row);
    }

    layout->addWidget(caption(QStringLiteral("SourceBadge — the four sources, an unknown source")));
    auto* badges = new QHBoxLayout;
    badges->setSpacing(14);
    for (const auto source : allCases<SourceId>())
        badges->addWidget(new SourceBadge(std::optional<TrackMeta>(TrackMeta { {}, {}, rawString(source) })));
    badges->addWidget(
        new SourceBadge(std::optional<TrackMeta>(TrackMeta { {}, {}, QStringLiteral("Bandcamp") })));
    badges->addStretch();
    layout->addLayout(badges);

    layout->addWidget(caption(QStringLiteral("StatusPill — regular, prominent")));
    // The texts are indexed in step with kAllStatusRoles, so the list needs an entry for every
    // role: seven here.
    const QStringList texts = { QStringLiteral("Queued"), QStringLiteral("Downloading 42%"),
        QStringLiteral("Review"), QStringLiteral("Done"), QStringLiteral("Failed"), QStringLiteral("Skipped"),
        QStringLiteral("On disk") };
    // Two rows with the same pills: regular first, then prominent.
    for (const bool prominent : { false, true }) {
        auto* pills = new QHBoxLayout;
        pills->setSpacing(14);
        for (size_t i = 0; i < kAllStatusRoles.size(); ++i)
            pills->addWidget(new StatusPill(kAllStatusRoles[i], texts[qsizetype(i)], prominent));
        pills->addStretch();
        layout->addLayout(pills);
    }

    layout->addWidget(caption(
        QStringLiteral("ConfidenceMeter — 0.3, 0.5, 0.7499, 0.87, 1.3 (with percent); 0.125 without")));
    // The five meters with a percent fill the first grid row, and the one without a percent sits
    // alone in the second. The values include 1.3 to show input above 1.
    auto* meters = new QGridLayout;
    meters->setHorizontalSpacing(16);
    int column = 0;
    for (const double value : { 0.3, 0.5, 0.7499, 0.87, 1.3 }) {
        auto* meter = new ConfidenceMeter(value, true);
        // A fixed width of 130 keeps the meters the same length, so their fills can be compared.
        meter->setFixedWidth(130);
        meters->addWidget(meter, 0, column++);
    }
    auto* plain = new ConfidenceMeter(0.125, false);
    plain->setFixedWidth(130);
    meters->addWidget(plain, 1, 0);
    layout->addLayout(meters);
    return root;
}

// The controls every window shares: the switch (on the window and on a card),
// the text styles, the symbol beside a text and on its own, and the service
// logo in each of its forms.
QWidget* controlsPage(const QPalette& palette, const PolicyCase& policy)
{
    QWidget* root = page(palette);
    // Installs this case's resolver on the root, so the glass card that holds the second set of
    // switches is drawn under this policy.
    GlassEnvironment::set(root, policy.resolver);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(Tokens::Space::lg, Tokens::Space::lg, Tokens::Space::lg, Tokens::Space::lg);
    layout->setSpacing(10);
    layout->addWidget(caption(QStringLiteral("policy %1").arg(policy.name)));

    layout->addWidget(caption(
        QStringLiteral("SwitchButton — on, off, disabled on, disabled off; on the window, on a card")));
    auto* switches = new QHBoxLayout;
    switches->setSpacing(Tokens::Space::lg);
    // Adds four switches to the given row in this order: enabled on, enabled off, disabled on,
    // disabled off. It is called once for the window row and once for the card's own layout.
    const auto addSwitches = [](QHBoxLayout* row) {
        for (const bool enabled : { true, false }) {
            for (const bool on : { true, false }) {
                auto* toggle = new SwitchButton(QStringLiteral("Switch"));
                toggle->setChecked(on);
                toggle->setEnabled(enabled);
                row->addWidget(toggle);
            }
        }
    };
    addSwitches(switches);
    // The card goes into the same row after the first four switches, so both backgrounds appear
    // side by side.
    auto* card = new GlassSurface(GlassRole::groupCard());
    auto* onCard = new QHBoxLayout(card);
    onCard->setContentsMargins(Tokens::Space::md, Tokens::Space::md, Tokens::Space::md, Tokens::Space::md);
    addSwitches(onCard);
    switches->addWidget(card);
    switches->addStretch();
    layout->addLayout(switches);

    layout->addWidget(
        caption(QStringLiteral("TextLabel — each text style; secondary, red; wrapping, eliding, Markdown")));
    auto* styles = new QHBoxLayout;
    styles->setSpacing(Tokens::Space::md);
    // Each style is drawn as a TextLabel showing its own name, so the image labels itself.
    const QList<std::pair<TextStyle, QString>> textStyles = {
        { TextStyle::largeTitle, QStringLiteral("largeTitle") },
        { TextStyle::title, QStringLiteral("title") }, { TextStyle::title2, QStringLiteral("title2") },
        { TextStyle::title3, QStringLiteral("title3") }, { TextStyle::headline, QStringLiteral("headline") },
        { TextStyle::body, QStringLiteral("body") }, { TextStyle::callout, QStringLiteral("callout") },
        { TextStyle::subheadline, QStringLiteral("subheadline") },
        { TextStyle::footnote, QStringLiteral("footnote") },
        { TextStyle::caption, QStringLiteral("caption") }, { TextStyle::caption2, QStringLiteral("caption2") }
    };
    for (const auto& [style, name] : textStyles)
        styles->addWidget(new TextLabel(name, style));
    styles->addStretch();
    layout->addLayout(styles);
    auto* colours = new QHBoxLayout;
    colours->setSpacing(Tokens::Space::md);
    colours->addWidget(
        new TextLabel(QStringLiteral("Secondary callout"), TextStyle::callout, ThemeColor::secondary()));
    colours->addWidget(
        new TextLabel(QStringLiteral("A failure in red"), TextStyle::caption, ThemeColor::red()));
    colours->addWidget(new TextLabel(
        QStringLiteral("Headline, bold"), TextStyle::headline, ThemeColor::primary(), QFont::Bold));
    // wrapping() and eliding() return the label, which lets construction and configuration chain.
    // The fixed width of 160 is what forces the sentence onto several lines and cuts the middle
    // out of the path.
    auto* wrapped
        = (new TextLabel(
               QStringLiteral("A longer explanation that wraps onto as many lines as its width needs."),
               TextStyle::caption, ThemeColor::secondary()))
              ->wrapping();
    wrapped->setFixedWidth(160);
    colours->addWidget(wrapped);
    auto* elided
        = (new TextLabel(QStringLiteral("/home/dj/Music/a/very/deep/folder/of/tracks"), TextStyle::body))
              ->eliding(Qt::ElideMiddle);
    elided->setFixedWidth(160);
    colours->addWidget(elided);
    colours->addStretch();
    layout->addLayout(colours);
    // This label goes straight into the page column rather than the colours row, because of its
    // width.
    auto* markdown = new TextLabel;
    markdown->setMarkdown(QStringLiteral("Markdown: run `mivo sync` in a shell"));
    layout->addWidget(markdown);

    layout->addWidget(caption(
        QStringLiteral("SymbolLabel — beside a text (caption, callout at 1.2, body); alone at 16, 24, 32")));
    auto* symbols = new QHBoxLayout;
    symbols->setSpacing(Tokens::Space::lg);
    // This constructor takes the symbol name, the symbol colour, a text style and the text colour;
    // setText then puts the text beside the glyph.
    auto* duration = new SymbolLabel(
        QStringLiteral("clock"), ThemeColor::secondary(), TextStyle::caption, ThemeColor::secondary());
    duration->setText(QStringLiteral("3:45"));
    symbols->addWidget(duration);
    auto* summary = new SymbolLabel(
        QStringLiteral("trash.slash"), ThemeColor::orange(), TextStyle::callout, ThemeColor::primary());
    // A scale of 1.2 enlarges the glyph relative to its callout text.
    summary->setSymbolScale(1.2);
    summary->setText(QStringLiteral("3 leftover files"));
    symbols->addWidget(summary);
    auto* done = new SymbolLabel(
        QStringLiteral("checkmark.circle"), ThemeColor::green(), TextStyle::body, ThemeColor::primary());
    done->setText(QStringLiteral("Done"));
    symbols->addWidget(done);
    // This constructor takes a side in pixels and no text, so the symbol stands alone at 16, 24
    // and 32.
    for (const int side : { 16, 24, 32 })
        symbols->addWidget(
            new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ThemeColor::orange(), side));
    symbols->addStretch();
    layout->addLayout(symbols);

    layout->addWidget(
        caption(QStringLiteral("SourceLogo — a source's logo at 36; a service's icon on a chip, bare in the "
                               "tint, a missing asset's symbol, at 36 and 22")));
    auto* logos = new QHBoxLayout;
    logos->setSpacing(Tokens::Space::sm);
    // Apart from the one enum-based logo, each size gets four logos built from strings. Two use
    // existing asset names and two use "NoSuchAsset", so the fifth argument's symbol is drawn
    // instead. The fourth argument is either a colour or nullopt.
    logos->addWidget(new SourceLogo(PlaylistSourceId::spotify, 36));
    for (const qreal size : { 36.0, 22.0 }) {
        logos->addWidget(new SourceLogo(QStringLiteral("ServiceSpotify"), size, ThemeColor::secondary(),
            Tokens::Source::spotify(), QStringLiteral("music.note"), QStringLiteral("Spotify")));
        logos->addWidget(new SourceLogo(QStringLiteral("ServiceAcoustID"), size, ThemeColor::primary(),
            std::nullopt, QStringLiteral("checkmark.shield"), QStringLiteral("MusicBrainz + AcoustID")));
        logos->addWidget(new SourceLogo(QStringLiteral("NoSuchAsset"), size, ThemeColor::secondary(),
            std::nullopt, QStringLiteral("lock.shield"), QStringLiteral("Corvane VPN")));
        logos->addWidget(new SourceLogo(QStringLiteral("NoSuchAsset"), size, ThemeColor::secondary(),
            Tokens::Source::apple(), QStringLiteral("music.note"), QStringLiteral("Apple Music")));
    }
    logos->addStretch();
    layout->addLayout(logos);
    return root;
}

// A busy backdrop so that translucent surfaces show what lies behind them.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the window colour, then draws 45-degree stripes 7 px wide every 18 px with a gradient
    // at alpha 110. The loop starts at -height so the corners are covered too: with a height of
    // 200, the first line runs from (-200, 0) to (0, 200), reaching the bottom-left corner.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(252, 60, 68, 110));
        gradient.setColorAt(0.5, QColor(45, 125, 210, 110));
        gradient.setColorAt(1, QColor(30, 215, 96, 110));
        for (int x = -height(); x < width(); x += 18) {
            painter.setPen(QPen(QBrush(gradient), 7));
            painter.drawLine(x, 0, x + height(), height());
        }
    }
};

// The minimum size of 150 by 56 matches TierSwatch, so cards and swatches have the same footprint.
QWidget* surfaceCard(const GlassRole& role, const QString& name)
{
    auto* surface = new GlassSurface(role);
    auto* inner = new QVBoxLayout(surface);
    inner->setContentsMargins(12, 10, 12, 10);
    auto* label = new QLabel(name);
    inner->addWidget(label);
    surface->setMinimumSize(150, 56);
    return surface;
}

// Shared by surfacesPage and tiersPage, so both show the same seven roles in the same order.
// Selection appears twice with different tints.
QList<std::pair<GlassRole, QString>> roles()
{
    return {
        { GlassRole::chrome(), QStringLiteral("chrome") },
        { GlassRole::groupCard(), QStringLiteral("groupCard") },
        { GlassRole::panel(), QStringLiteral("panel") },
        { GlassRole::floating(), QStringLiteral("floating") },
        { GlassRole::chip(), QStringLiteral("chip") },
        { GlassRole::selection(ThemeColor::accent()), QStringLiteral("selection(accent)") },
        { GlassRole::selection(Tokens::Source::spotify()), QStringLiteral("selection(spotify)") },
    };
}

QWidget* surfacesPage(const QPalette& palette, const PolicyCase& policy)
{
    QWidget* root = new Backdrop;
    root->setPalette(palette);
    GlassEnvironment::set(root, policy.resolver);
    auto* layout = new QGridLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    // The tier is what this policy's resolver picks given Availability::systemGlass(), and the
    // title reports it.
    const GlassTier tier = policy.resolver.tier(Availability::systemGlass());
    const char* tierName = tier == GlassTier::glass ? "glass"
        : tier == GlassTier::translucent            ? "translucent"
                                                    : "opaque";
    auto* title = new QLabel(QStringLiteral("policy %1 → tier %2").arg(policy.name, QLatin1String(tierName)));
    // Auto-filled so the title stays readable over the stripes.
    title->setAutoFillBackground(true);
    layout->addWidget(title, 0, 0, 1, 4);
    int index = 0;
    for (const auto& [role, name] : roles()) {
        // Places four cards per row below the title, which spans four columns in row 0. For
        // example, index 5 goes to row 1 + 5/4 = 2, column 5 % 4 = 1.
        layout->addWidget(surfaceCard(role, name), 1 + index / 4, index % 4);
        ++index;
    }
    return root;
}

// The pure tier drawing, glass included (there is no system glass here, so the
// glass tier is the stand-in drawing a consumer would never reach).
class TierSwatch : public QWidget {
public:
    // Draws one role at a fixed tier through SurfaceStyle, without consulting any
    // GlassEnvironment. This is why tiersPage installs no policy.
    TierSwatch(GlassRole role, GlassTier tier)
        : m_role(role)
        , m_tier(tier)
    {
        setMinimumSize(150, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const SurfaceStyle style = SurfaceStyle::of(m_role, m_tier);
        // Keeps a one-pixel margin inside the widget on every side.
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The background goes first so the overlay is drawn on top of it.
        style.paintBackground(painter, area, palette());
        style.paintOverlay(painter, area, palette());
    }

private:
    GlassRole m_role;
    GlassTier m_tier;
};

// Builds a table with tier names in row 0 from column 1 onward and role names in column 0. That
// gives 7 roles by 3 tiers, or 21 swatches.
QWidget* tiersPage(const QPalette& palette)
{
    QWidget* root = new Backdrop;
    root->setPalette(palette);
    auto* layout = new QGridLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    const QList<std::pair<GlassTier, QString>> tiers
        = { { GlassTier::glass, QStringLiteral("glass (stand-in)") },
              { GlassTier::translucent, QStringLiteral("translucent") },
              { GlassTier::opaque, QStringLiteral("opaque") } };
    int column = 1;
    for (const auto& [tier, name] : tiers) {
        auto* label = new QLabel(name);
        // Auto-filled so the header labels stay readable over the backdrop.
        label->setAutoFillBackground(true);
        layout->addWidget(label, 0, column++);
    }
    int row = 1;
    for (const auto& [role, name] : roles()) {
        auto* label = new QLabel(name);
        label->setAutoFillBackground(true);
        layout->addWidget(label, row, 0);
        column = 1;
        for (const auto& tier : tiers)
            layout->addWidget(new TierSwatch(role, tier.first), row, column++);
        ++row;
    }
    return root;
}

// Style and size are always applied; tint and symbol only when given. Empty text with a symbol
// gives an icon-only button.
QPushButton* styledButton(const QString& text, ButtonStyle style, ControlSize size,
    std::optional<ThemeColor> tint = std::nullopt, const QString& symbol = {})
{
    auto* button = new QPushButton(text);
    ButtonStyling::setStyle(button, style);
    ButtonStyling::setControlSize(button, size);
    if (tint)
        ButtonStyling::setTint(button, *tint);
    if (!symbol.isEmpty())
        ButtonStyling::setSymbol(button, symbol);
    return button;
}

// Each style row has its name in column 0, the four sizes in columns 1–4, and then a red-tinted
// button, an orange one with a symbol, a symbol without tint, a disabled button and an icon-only
// button in columns 5–9.
QWidget* buttonsPage(const QPalette& palette, const PolicyCase& policy)
{
    QWidget* root = page(palette);
    GlassEnvironment::set(root, policy.resolver);
    auto* layout = new QGridLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(10);
    layout->addWidget(caption(QStringLiteral("policy %1").arg(policy.name)), 0, 0, 1, 5);
    const QList<std::pair<ButtonStyle, QString>> styles = {
        { ButtonStyle::glassProminentAdaptive, QStringLiteral("glassProminentAdaptive") },
        { ButtonStyle::glassAdaptive, QStringLiteral("glassAdaptive") },
        { ButtonStyle::borderedProminent, QStringLiteral("borderedProminent") },
        { ButtonStyle::bordered, QStringLiteral("bordered") },
        { ButtonStyle::borderless, QStringLiteral("borderless") },
    };
    const QList<std::pair<ControlSize, QString>> sizes = { { ControlSize::mini, QStringLiteral("mini") },
        { ControlSize::small, QStringLiteral("small") }, { ControlSize::regular, QStringLiteral("regular") },
        { ControlSize::large, QStringLiteral("large") } };
    int row = 1;
    for (const auto& [style, name] : styles) {
        layout->addWidget(caption(name), row, 0);
        int column = 1;
        for (const auto& [size, sizeName] : sizes)
            layout->addWidget(styledButton(sizeName, style, size), row, column++, Qt::AlignLeft);
        layout->addWidget(
            styledButton(QStringLiteral("Move to Trash"), style, ControlSize::small, ThemeColor::red()), row,
            column++, Qt::AlignLeft);
        layout->addWidget(styledButton(QStringLiteral("Review"), style, ControlSize::small,
                              ThemeColor::orange(), QStringLiteral("exclamationmark.triangle.fill")),
            row, column++, Qt::AlignLeft);
        layout->addWidget(styledButton(QStringLiteral("Sync"), style, ControlSize::regular, std::nullopt,
                              QStringLiteral("arrow.triangle.2.circlepath")),
            row, column++, Qt::AlignLeft);
        auto* disabled = styledButton(QStringLiteral("Disabled"), style, ControlSize::regular);
        disabled->setEnabled(false);
        layout->addWidget(disabled, row, column++, Qt::AlignLeft);
        auto* iconOnly = styledButton(
            QString(), style, ControlSize::regular, ThemeColor::secondary(), QStringLiteral("xmark"));
        layout->addWidget(iconOnly, row, column++, Qt::AlignLeft);
        ++row;
    }
    return root;
}

class SymbolCell : public QWidget {
public:
    // Each cell is at least 150 wide, or 1.6 × side when that is larger, and side + 30 tall. A
    // side of 28 gives 150 by 58; a side of 96 gives 153 by 126.
    SymbolCell(QString name, ThemeColor color, qreal side)
        : m_name(std::move(name))
        , m_color(color)
        , m_side(side)
    {
        setFixedSize(int(std::max<qreal>(150, side * 1.6)), int(side + 30));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor color = m_color.resolve(palette());
        const qreal side = m_side;
        // Names starting with "Service" are drawn as asset images and all others through Symbols.
        // Either way the glyph is centred horizontally, 4 px from the top, with the name drawn in
        // a 20 px band starting at side + 8.
        if (m_name.startsWith(QLatin1String("Service")))
            AssetImages::paint(painter, QRectF((width() - side) / 2, 4, side, side), m_name, color);
        else
            Symbols::paint(painter, QRectF((width() - side) / 2, 4, side, side), m_name, color);
        QFont font = painter.font();
        // The name is drawn at 75% of the painter's font size, in the secondary colour.
        font.setPointSizeF(font.pointSizeF() * 0.75);
        painter.setFont(font);
        painter.setPen(ThemeColor::secondary().resolve(palette()));
        painter.drawText(QRectF(0, side + 8, width(), 20), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
    ThemeColor m_color;
    qreal m_side;
};

// Every symbol, the placeholder of an unknown name and every logo, with glyphs of `side`.
QWidget* symbolsPage(const QPalette& palette, qreal side = 28)
{
    QWidget* root = page(palette);
    auto* layout = new QGridLayout(root);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    // Appends a name Symbols does not know, so its placeholder appears, followed by the asset
    // logos.
    QStringList names = Symbols::names();
    names << QStringLiteral("no.such.symbol");
    for (const char* logo : { "ServiceAppleMusic", "ServiceSpotify", "ServiceSoulseek", "ServiceBandcamp",
             "ServiceSoundCloud", "ServiceYouTube", "ServiceVPN" })
        names << QLatin1String(logo);
    // Large glyphs get six columns instead of seven, so at 96 a row of 153-wide cells stays
    // narrower.
    const int columns = side > 40 ? 6 : 7;
    int i = 0;
    for (const QString& name : names) {
        layout->addWidget(new SymbolCell(name, ThemeColor::primary(), side), i / columns, i % columns);
        ++i;
    }
    return root;
}

} // namespace

// The program makes 16 files per appearance, 32 in all: four pages without a policy, plus three
// pages for each of the four policies.
int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    // --scale counts only when a value follows it; both are then removed, leaving the folder. With
    // "out --scale", two arguments remain, so the usage message is printed and the program exits
    // with 2.
    if (scaleAt >= 0 && scaleAt + 1 < args.size()) {
        // Both environment variables are set before QApplication is constructed, because Qt reads
        // them when the application starts.
        qputenv("QT_SCALE_FACTOR", args[scaleAt + 1].toLocal8Bit());
        args.remove(scaleAt, 2);
    }
    // The offscreen platform needs no display, but it is set only when QT_QPA_PLATFORM is unset,
    // so a caller can still choose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: mivo-gallery [--scale N] <folder>\n";
        return 2;
    }

    QApplication app(argc, argv);
    // The style is installed before any page exists, so every widget is polished with it.
    QApplication::setStyle(new AppStyle);
    Translations::install();
    const QDir folder(args.first());
    // mkpath(".") creates the folder and any missing parents; failing that, the program exits with
    // 1 before drawing anything.
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << folder.path() << '\n';
        return 1;
    }

    // Results are combined with &=, so a failed file does not stop the remaining ones; the exit
    // code is 1 if any file failed.
    bool ok = true;
    for (const Appearance& appearance : appearances()) {
        // Builds <stem>-<appearance>.png in the folder, for example
        // buttons-glass-allowed-dark.png.
        const auto file = [&](const QString& stem) {
            return folder.filePath(QStringLiteral("%1-%2.png").arg(stem, appearance.name));
        };
        ok &= save(atomsPage(appearance.palette), file(QStringLiteral("atoms")));
        ok &= save(symbolsPage(appearance.palette), file(QStringLiteral("symbols")));
        // The same symbols page again at a side of 96.
        ok &= save(symbolsPage(appearance.palette, 96), file(QStringLiteral("symbols-large")));
        ok &= save(tiersPage(appearance.palette), file(QStringLiteral("tiers")));
        for (const PolicyCase& policy : policies()) {
            ok &= save(
                surfacesPage(appearance.palette, policy), file(QStringLiteral("surfaces-") + policy.name));
            ok &= save(
                buttonsPage(appearance.palette, policy), file(QStringLiteral("buttons-") + policy.name));
            ok &= save(
                controlsPage(appearance.palette, policy), file(QStringLiteral("controls-") + policy.name));
        }
    }
    return ok ? 0 : 1;
}
