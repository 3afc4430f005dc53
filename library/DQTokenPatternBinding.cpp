/*
 * Wires a read-only palette of tokens to an editable pattern field. A palette click inserts its
 * token into the pattern, and a text change runs the owner's refresh callback and then stores the
 * text, provided hasFile agrees.
 */
#include "library/DQTokenPatternBinding.h"

#include "app/controls/DQTokenField.h"
#include "library/DQTokenPattern.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/DQLog.h"

#include <QDebug>

DQTokenPatternBinding::DQTokenPatternBinding(DQTokenField* palette, DQTokenField* pattern, Config config,
                                             QObject* parent)
    : QObject(parent)
    , m_pattern(pattern)
    , m_config(std::move(config))
{
    // The config parameter was moved from in the initializer list, so everything from here on must
    // read m_config.
    for (DQTokenField* field : {palette, pattern})
        field->setStyler(m_config.isTitle);
    palette->setEditable(false);
    palette->setText(m_config.titles.join(QLatin1Char(',')));
    pattern->setPlaceholderText(DQLocalizedString(QStringLiteral("alert_rename_format_empty")));
    // With this as the context object, the connection ends when the binding is destroyed.
    connect(palette, &DQTokenField::tokenClicked, this,
            [this](const QString& token) { m_pattern->insertTokens({token}); });
    connect(pattern, &DQTokenField::textDidBeginEditing, this, &DQTokenPatternBinding::controlTextDidBeginEditing);
    connect(pattern, &DQTokenField::textDidChange, this, &DQTokenPatternBinding::controlTextDidChange);
}

void DQTokenPatternBinding::controlTextDidBeginEditing()
{
    qCDebug(DQLog).noquote() << QStringLiteral("token will change : %1").arg(m_pattern->text());
}

void DQTokenPatternBinding::controlTextDidChange()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    qCDebug(DQLog).noquote() << QStringLiteral("token changed : %1").arg(m_pattern->text());
    // Without a file neither the preview nor the remembered pattern is touched.
    if (!m_config.hasFile())
        return;
    m_config.refresh();
    // The key is worked out at each save, so the text goes under the language reported at that
    // time.
    platform::UserDefaults::standard().setString(DQTokenPattern::userDefaultsKey(m_config.settingsBaseKey),
                                                 m_pattern->text());
}
