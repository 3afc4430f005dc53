/*
 * Refuses a tvEpisodeName value unless it is empty or a plain number; other keys pass.
 */
#include "Editor/DQTVShowSpecificTagsTransformer.h"

#include "platform/core/DQLocalizedString.h"

std::optional<QString> DQTVShowSpecificTagsTransformer::refusalForValue(const QString& key,
                                                                        const QString& value) const
{
    if (key != QLatin1String("tvEpisodeName") || value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const bool digitsOnly = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    value.toUInt(&ok);
    // Both tests are needed: " 5" converts but is not all digits, while "4294967296" is all digits
    // but overflows.
    if (digitsOnly && ok)
        return std::nullopt;
    return DQLocalizedString(QStringLiteral("TV Episode Name must be a whole number"));
}
