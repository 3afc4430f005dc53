/*
 * Loads the rating table from a JSON array into a list, one item per element, and shares one
 * instance of it across the program.
 */
#include "Editor/DQTVRatingsHelper.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

DQTVRatingsHelper& DQTVRatingsHelper::shared()
{
    static DQTVRatingsHelper helper(QStringLiteral(":/Ratings.json"));
    return helper;
}

DQTVRatingsHelper::DQTVRatingsHelper(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(DQLog).noquote() << "read ratings json failed... :" << file.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure leaves a null document, so this one test catches both broken JSON and a top
    // level that is no array.
    if (!document.isArray()) {
        qCDebug(DQLog).noquote() << "read ratings json failed... :"
                           << (parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString());
        return;
    }
    for (const QJsonValue& country : document.array())
        m_ratingItems.append(DQTVRatingItem::itemWithDictionary(country.toObject()));
}
