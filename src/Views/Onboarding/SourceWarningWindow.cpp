/*
 * Builds a fixed-width modal alert that asks whether to go on without a playlist source, and
 * reports which of its two buttons was pressed. The constructor stacks a warning symbol, the
 * title, the message and two full-width buttons in one column. It wires each button's click to
 * choose(), which accepts the dialog and then emits chosen with the matching Choice. showEvent
 * moves keyboard focus to the default button, but only when the program shows the window. The
 * title and message texts are static, so they can be read without building a window.
 */
#include "Views/Onboarding/SourceWarningWindow.h"

#include "Styling/ButtonStyling.h"
#include "Styling/FocusRing.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/Onboarding/WizardParts.h"
#include "Views/ViewAccessibility.h"
#include "Views/WindowPlacement.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace mivo {

namespace {

// The side length given to the warning symbol's SymbolLabel.
constexpr int kSymbolSide = 40;

} // namespace

QString SourceWarningWindow::titleText()
{
    return tr("Continue without a playlist source?");
}

QString SourceWarningWindow::messageText()
{
    return tr("mivo needs Apple Music or Spotify to find playlists to download. You can connect later in "
              "Settings — but there's nothing to sync until you do.");
}

SourceWarningWindow::SourceWarningWindow(QWidget* parent)
    : QDialog(parent)
    , m_title(new TextLabel(titleText(), TextStyle::headline))
    , m_message(new TextLabel(messageText(), TextStyle::callout, ThemeColor::secondary()))
    , m_connectSource(new QPushButton(tr("Connect a Source")))
    , m_continueAnyway(new QPushButton(tr("Continue Anyway")))
{
    ViewAccessibility::install();
    setObjectName(QStringLiteral("sourceWarning"));
    setWindowTitle(QStringLiteral("mivo"));
    // An alert: a title bar with its close button, nothing to minimise or enlarge.
    WindowPlacement::offerOnlyClose(this);
    // Qt::WindowModal blocks input only to the parent window and its ancestors, not to every
    // window of the application.
    setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(this);
    // The bottom margin uses the lg token instead of xl, so the space under the buttons differs
    // from the other three sides.
    layout->setContentsMargins(Tokens::Space::xl, Tokens::Space::xl, Tokens::Space::xl, Tokens::Space::lg);
    layout->setSpacing(Tokens::Space::sm);
    auto* symbol
        = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ThemeColor::orange(), kSymbolSide);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(Tokens::Space::xs);

    // The title was built with the headline style; this sets the same style again with a bold
    // weight.
    m_title->setTextStyle(TextStyle::headline, QFont::Bold);
    m_title->setObjectName(QStringLiteral("sourceWarningTitle"));
    m_message->setObjectName(QStringLiteral("sourceWarningMessage"));
    // Both texts wrap and are centred, so the window's fixed width decides how many lines each one
    // takes.
    for (TextLabel* text : { m_title, m_message }) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
    }
    layout->addSpacing(Tokens::Space::md);

    // One above the other, the default first, each as wide as the window.
    m_connectSource->setObjectName(QStringLiteral("connectSource"));
    ButtonStyling::setStyle(m_connectSource, ButtonStyle::glassProminentAdaptive);
    m_continueAnyway->setObjectName(QStringLiteral("continueAnyway"));
    ButtonStyling::setStyle(m_continueAnyway, ButtonStyle::glassAdaptive);
    // With auto-default off, focusing Continue Anyway does not make it the dialog's default, so
    // Return keeps triggering Connect a Source.
    m_continueAnyway->setAutoDefault(false);
    m_connectSource->setDefault(true);
    for (QPushButton* button : { m_connectSource, m_continueAnyway }) {
        // An Expanding horizontal policy stretches each button to the layout's full width, while
        // its height stays fixed.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
    }
    connect(m_connectSource, &QPushButton::clicked, this, [this] { choose(Choice::connectSource); });
    connect(m_continueAnyway, &QPushButton::clicked, this, [this] { choose(Choice::continueAnyway); });

    setFixedWidth(kWidth);
    // heightForWidth is -1 when the layout has no width-dependent height. Wrapped labels give it
    // one, so the fixed height fits the wrapped text at kWidth. Otherwise the size hint's height
    // is used.
    setFixedHeight(heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height());
}

void SourceWarningWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show started by the program moves the focus.
    if (!event->spontaneous())
        FocusRing::giveFocus(m_connectSource, WizardParts::openingFocusReason());
}

void SourceWarningWindow::choose(Choice choice)
{
    // accept() hides the dialog and sets its result before listeners hear chosen. Escape and the
    // close button reject the dialog instead, so chosen is never emitted for them.
    accept();
    emit chosen(choice);
}

} // namespace mivo
