#include "platform/core/DQLocalizedString.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QHash<QString, QString> loadTable()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/strings/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "string table missing:" << file.errorString();
        return table;
    }
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace

QString DQLocalizedString(const QString& key)
{
    static const QHash<QString, QString> table = loadTable();
    return table.value(key, key);
}

QString DQLocalizedFormat(const QString& key, const QStringList& arguments)
{
    QString text = DQLocalizedString(key);
    qsizetype at = 0;
    for (const QString& argument : arguments) {
        at = text.indexOf(QLatin1String("%@"), at);
        if (at < 0)
            break;
        text.replace(at, 2, argument);
        at += argument.size();
    }
    return text;
}
