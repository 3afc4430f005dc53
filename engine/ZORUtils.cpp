/*
 * Builds the twelve built-in media kind names in a fixed order, as untranslated literals, so a
 * caller can change its list without affecting others.
 */
#include "engine/ZORUtils.h"

QStringList ZORUtils::getDefaultMediaTypes()
{
    return {
        QStringLiteral("Home Video"), QStringLiteral("Music"), QStringLiteral("Audiobook"),
        QStringLiteral("Whacked Bookmark"), QStringLiteral("Music Video"), QStringLiteral("Short Film / Movie"),
        QStringLiteral("TV Show"), QStringLiteral("Booklet"), QStringLiteral("Ringtone"),
        QStringLiteral("Podcast"), QStringLiteral("iTunes U"), QStringLiteral("Alert Tone"),
    };
}
