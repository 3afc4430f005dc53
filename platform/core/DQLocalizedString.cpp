/*
 * Looks up texts by key in a JSON table built into the program's resources and fills in counts and
 * arguments. The table is read once, on first use, and split into plain texts and counted ones;
 * later lookups share it read-only. A lookup that finds nothing falls back from counted text to
 * plain text to the key itself.
 */
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Table {
    QHash<QString, QString> texts;
    // Counted texts: key -> {"one", "other"}.
    QHash<QString, std::pair<QString, QString>> counted;
};

Table loadTable()
{
    Table table;
    QFile file(QStringLiteral(":/strings/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // The table stays empty, so lookups show the keys instead of failing.
        qCDebug(DQLog) << "string table missing:" << file.errorString();
        return table;
    }
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            table.counted.insert(it.key(), {forms.value(QStringLiteral("one")).toString(),
                                            forms.value(QStringLiteral("other")).toString()});
        } else {
            table.texts.insert(it.key(), it.value().toString());
        }
    }
    return table;
}

const Table& table()
{
    static const Table loaded = loadTable();
    return loaded;
}

} // namespace

QString DQLocalizedString(const QString& key)
{
    return table().texts.value(key, key);
}

QString DQLocalizedPlural(const QString& key, qint64 count)
{
    const auto forms = table().counted.constFind(key);
    QString text = forms == table().counted.constEnd() ? DQLocalizedString(key)
                                                        : (count == 1 ? forms->first : forms->second);
    return text.replace(QStringLiteral("%n"), QString::number(count));
}

QString DQFilledFormat(QString format, const QStringList& arguments)
{
    qsizetype at = 0;
    for (const QString& argument : arguments) {
        at = format.indexOf(QLatin1String("%@"), at);
        if (at < 0)
            break;
        format.replace(at, 2, argument);
        // Goes on behind the inserted text: "%@ by %@" with "A%@" and "B" first gives "A%@ by %@",
        // then searches from 3 and ends as "A%@ by B".
        at += argument.size();
    }
    return format;
}

QString DQLocalizedFormat(const QString& key, const QStringList& arguments)
{
    return DQFilledFormat(DQLocalizedString(key), arguments);
}
