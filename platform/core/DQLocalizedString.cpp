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
