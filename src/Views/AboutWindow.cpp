/*
 * Builds a small non-modal About dialog showing a round emblem, the app name, the version it is
 * given and a one-line tagline, all in a single centred column. The constructor lays out the
 * widgets, fixes the dialog's size and paints the emblem once. changeEvent repaints the emblem
 * whenever the palette changes, so its colour follows the theme.
 */
#include "Views/AboutWindow.h"

#include "Styling/Symbols.h"
#include "Styling/TextLabel.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Views/ViewAccessibility.h"
#include "Views/WindowPlacement.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace mivo {

namespace {

// Side in logical pixels of the square emblem; paintEmblem draws the circle to fill it and the
// symbol at half of it.
constexpr int kEmblemSide = 72;
constexpr int kWidth = 300;

} // namespace

AboutWindow::AboutWindow(const QString& version, QWidget* parent)
    : QDialog(parent)
    , m_emblem(new QLabel)
{
    ViewAccessibility::install();
    setWindowTitle(tr("About mivo"));
    setModal(false);
    WindowPlacement::offerOnlyClose(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Tokens::Space::xl, Tokens::Space::xl, Tokens::Space::xl, Tokens::Space::xl);
    layout->setSpacing(Tokens::Space::xs);
    m_emblem->setFixedSize(kEmblemSide, kEmblemSide);
    // The emblem is only decoration, so it is kept out of what assistive technology reads.
    ViewAccessibility::hide(m_emblem);
    layout->addWidget(m_emblem, 0, Qt::AlignHCenter);
    layout->addSpacing(Tokens::Space::md);

    auto* name = new TextLabel(QStringLiteral("mivo"), TextStyle::title2);
    name->setTextStyle(TextStyle::title2, QFont::Bold);
    name->setObjectName(QStringLiteral("aboutName"));
    auto* versionText
        = new TextLabel(tr("Version %1").arg(version), TextStyle::callout, ThemeColor::secondary());
    versionText->setObjectName(QStringLiteral("aboutVersion"));
    versionText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* tagline = new TextLabel(taglineText(), TextStyle::callout);
    tagline->setObjectName(QStringLiteral("aboutTagline"));
    tagline->setWordWrap(true);
    for (QLabel* label :
        { static_cast<QLabel*>(name), static_cast<QLabel*>(versionText), static_cast<QLabel*>(tagline) }) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    // Placed at the tagline's index, so the extra gap falls between the version line and the
    // tagline.
    layout->insertSpacing(layout->indexOf(tagline), Tokens::Space::sm);

    setFixedWidth(kWidth);
    // Taken after the width is fixed, so the hint includes the wrapped tagline; with both sides
    // fixed the dialog cannot be resized.
    setFixedHeight(sizeHint().height());
    paintEmblem();
}

QString AboutWindow::taglineText()
{
    return tr("Your streaming playlists as a local, DJ-ready library.");
}

void AboutWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The emblem's fill is taken from the palette, so a theme switch needs a repaint.
    if (event->type() == QEvent::PaletteChange)
        paintEmblem();
}

void AboutWindow::paintEmblem()
{
    // A waveform on a round panel in the accent colour, as on the welcome screen.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels and tagged with the ratio, so at ratio 2 a 144×144 pixmap is drawn as
    // 72×72 and stays sharp.
    QPixmap pixmap(QSize(kEmblemSide, kEmblemSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge of the circle inside the pixmap rather than
    // clipped at its border.
    const QRectF circle = QRectF(0, 0, kEmblemSide, kEmblemSide).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    // The accent is resolved against the current palette and passed through legibleUnder with
    // white, because the symbol on top is drawn in white.
    painter.setBrush(ThemeColor::legibleUnder(ThemeColor::accent().resolveAsFill(palette()), Qt::white));
    painter.drawEllipse(circle);
    // The symbol takes half the emblem (36 of 72) and is centred on the circle's centre.
    const qreal symbol = kEmblemSide * 0.5;
    Symbols::paint(painter,
        QRectF(circle.center().x() - symbol / 2, circle.center().y() - symbol / 2, symbol, symbol),
        QStringLiteral("waveform"), Qt::white);
    painter.end();
    m_emblem->setPixmap(pixmap);
}

} // namespace mivo
