#pragma once

#include <QString>

// The English text for a key of the string table; a missing key answers the key itself.
QString DQLocalizedString(const QString& key);

// The counted text for a key of the string table, with "%n" replaced by the count: the entry's
// "one" form for 1, its "other" form otherwise. A key without counted forms reads as
// DQLocalizedString(key) with "%n" filled.
QString DQLocalizedPlural(const QString& key, qint64 count);
