/*
 * Builds the wizard's static welcome screen, stacked top to bottom: a hero, a bold centred
 * headline, and a centred sentence capped in width. Below them comes a fixed-width block of three
 * lines, each a symbol beside a short step, with a final stretch that pushes everything up.
 * Nothing changes after construction. stepLine builds each of the three step lines.
 */
#include "Views/Onboarding/WelcomeScreen.h"

#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/Onboarding/WelcomeHero.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mivo {

namespace {

QWidget* stepLine(const QString& symbol, const QString& text)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::sm);
    auto* label = new TextLabel(text, TextStyle::callout);
    // The icon's side is the label's font line height, so each symbol is as tall as its line of
    // text.
    const int side = label->fontMetrics().height();
    auto* icon = new SymbolLabel(symbol, ThemeColor::accent(), side);
    row->addWidget(icon);
    // Only the label stretches, so the icon keeps its size at the leading edge.
    row->addWidget(label, 1);
    return line;
}

} // namespace

WelcomeScreen::WelcomeScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeScreen"));
    auto* column = new QVBoxLayout(this);
    // Only a top margin is set; the sides and bottom are left to whatever contains the screen.
    column->setContentsMargins(0, Tokens::Space::lg, 0, 0);
    column->setSpacing(Tokens::Space::xl);
    column->addWidget(new WelcomeHero, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Tokens::Space::sm);
    auto* headline = new TextLabel(tr("Turn your playlists into a DJ-ready library"), TextStyle::title,
        ThemeColor::primary(), QFont::Bold);
    headline->wrapping()->setAlignment(Qt::AlignHCenter);
    auto* sentence = new TextLabel(tr("mivo finds and downloads clean audio for the playlists you already "
                                      "love, then drops them straight into your djay library."),
        TextStyle::body, ThemeColor::secondary());
    sentence->wrapping()->setAlignment(Qt::AlignHCenter);
    // The cap on width, together with the centring row below, makes the sentence wrap within 440
    // and stay centred on wider screens.
    sentence->setMaximumWidth(440);
    texts->addWidget(headline);
    texts->addLayout(WizardParts::centred(sentence));
    column->addLayout(texts);

    auto* steps = new QWidget;
    // With a fixed width and horizontal centring, the three lines share one left edge inside a
    // centred block.
    steps->setFixedWidth(320);
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(Tokens::Space::md);
    stepColumn->addWidget(stepLine(QStringLiteral("music.note.list"), tr("Connect Apple Music or Spotify")));
    stepColumn->addWidget(stepLine(QStringLiteral("arrow.down.circle"), tr("mivo downloads matching audio")));
    stepColumn->addWidget(
        stepLine(QStringLiteral("square.stack.3d.up"), tr("Auto-imports into your djay library")));
    column->addWidget(steps, 0, Qt::AlignHCenter);
    // The stretch takes any leftover height, keeping the content at the top.
    column->addStretch(1);
}

} // namespace mivo
