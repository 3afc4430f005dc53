#pragma once

#include <QString>
#include <QStringList>

// The English text for a key of the string table; a missing key answers the key itself.
QString DQLocalizedString(const QString& key);

// The counted text for a key of the string table, with "%n" replaced by the count: the entry's
// "one" form for 1, its "other" form otherwise. A key without counted forms reads as
// DQLocalizedString(key) with "%n" filled.
QString DQLocalizedPlural(const QString& key, qint64 count);

// The format with each "%@" filled in turn by the next argument; an argument that holds "%@"
// itself is not filled again.
QString DQFilledFormat(QString format, const QStringList& arguments);

// DQFilledFormat over the text for the key.
QString DQLocalizedFormat(const QString& key, const QStringList& arguments);
