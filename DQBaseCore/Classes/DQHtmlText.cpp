/*
 * Strips tags by pattern alone; a "<" with no later ">" stays.
 */
#include "DQBaseCore/Classes/DQHtmlText.h"

#include <QRegularExpression>

QString DQHtmlText::stringByStrippingHTML(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    return text.remove(tag);
}
