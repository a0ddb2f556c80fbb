/*
 * Builds one download source's card and keeps its look in step with two inputs: the switch and the
 * "As stored" flag. The header row holds the logo, the name and blurb, the switch, and a hidden
 * "As stored" label. A source with keyService also gets an indented password field inside a
 * disclosure panel. The constructor, setEnabledSource, setAsStored and the switch's toggled
 * handler all end in refresh(), which tints the logo and opens or closes the field.
 */
#include "Views/Onboarding/SourceRow.h"

#include "Styling/GlassSurface.h"
#include "Styling/SourceLogo.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/DisclosurePanel.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mivo {

SourceRow::SourceRow(const ServiceCatalog::DownloadSourceInfo& info, QWidget* parent)
    : QWidget(parent)
    , m_info(info)
    , m_icon(new SourceLogo(
          info.assetName, 22, ThemeColor::secondary(), std::nullopt, QStringLiteral("music.note"), info.name))
    , m_switch(new SwitchButton(tr("Enable %1").arg(info.name)))
    , m_asStoredLabel(
          new TextLabel(UnreadSettingsNotice::asStoredText(), TextStyle::callout, ThemeColor::secondary()))
{
    setObjectName(QStringLiteral("source-") + rawString(info.id));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GlassSurface* card
        = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, Tokens::Space::md, Tokens::Space::sm);
    outer->addWidget(card);

    auto* header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::md);
    header->addWidget(m_icon);
    header->addWidget(WizardParts::titleAndText(new TextLabel(info.name, TextStyle::subheadline,
                                                    ThemeColor::primary(), QFont::Medium),
                          new TextLabel(info.blurb, TextStyle::caption, ThemeColor::secondary())),
        1);
    header->addWidget(m_switch);
    m_asStoredLabel->setObjectName(QStringLiteral("asStored"));
    m_asStoredLabel->hide();
    header->addWidget(m_asStoredLabel);
    WizardParts::layoutOf(card)->addLayout(header);
    // refresh runs before enabledChanged, so a listener already sees the field revealed or hidden
    // and the logo re-tinted.
    connect(m_switch, &SwitchButton::toggled, this, [this](bool enabled) {
        refresh();
        emit enabledChanged(enabled);
    });

    if (info.keyService) {
        // m_token and m_tokenReveal stay null when the source has no key, so setToken and refresh
        // check them before use.
        m_token = new QLineEdit;
        m_token->setObjectName(QStringLiteral("token"));
        m_token->setEchoMode(QLineEdit::Password);
        m_token->setPlaceholderText(info.keyPlaceholder.value_or(tr("Token")));
        // The field shows no label but this.
        m_token->setAccessibleName(m_token->placeholderText());
        auto* field = new QWidget;
        auto* indented = new QHBoxLayout(field);
        indented->setContentsMargins(Tokens::Space::xxl, 0, 0, 0);
        indented->addWidget(m_token);
        m_tokenReveal = new DisclosurePanel(field);
        WizardParts::layoutOf(card)->addWidget(m_tokenReveal);
        // textEdited fires only on user edits, not on setText, so setToken filling the field does
        // not emit tokenEdited back.
        connect(m_token, &QLineEdit::textEdited, this, &SourceRow::tokenEdited);
    }
    // Sets the first tint and reveal state from the switch's starting position.
    refresh();
}

void SourceRow::setEnabledSource(bool enabled)
{
    // refresh is called below as well, so the look is updated even when the checked state did not
    // change.
    m_switch->setChecked(enabled);
    refresh();
}

void SourceRow::setToken(const QString& token)
{
    // Skipping an equal text keeps setText from moving the cursor while the user types.
    if (m_token && m_token->text() != token)
        m_token->setText(token);
}

void SourceRow::setAsStored(bool asStored)
{
    if (m_asStored == asStored)
        return;
    m_asStored = asStored;
    m_switch->setVisible(!asStored);
    m_asStoredLabel->setVisible(asStored);
    refresh();
}

void SourceRow::refresh()
{
    // While as stored, the row counts as off whatever the switch holds; the switch keeps its state
    // for when the flag clears.
    const bool enabled = !m_asStored && m_switch->isChecked();
    m_icon->setTint(enabled ? ThemeColor::primary() : ThemeColor::secondary());
    if (m_tokenReveal)
        m_tokenReveal->setRevealed(enabled);
}

} // namespace mivo
