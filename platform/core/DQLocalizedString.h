#pragma once

#include <QString>

// The English text for a key of the string table; a missing key answers the key itself.
QString DQLocalizedString(const QString& key);
