#pragma once

#include <QString>
#include <QStringList>

// The English text for a key of the string table; a missing key answers the key itself.
QString DQLocalizedString(const QString& key);

// The text for the key with each "%@" filled in turn by the next argument; an argument that
// holds "%@" itself is not filled again.
QString DQLocalizedFormat(const QString& key, const QStringList& arguments);
