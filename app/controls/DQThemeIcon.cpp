/*
 * Looks an icon up in the current theme, falling back to the PNG resource of that name.
 */
#include "app/controls/DQThemeIcon.h"

QIcon DQThemeIcon(const QString& name)
{
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.png").arg(name)));
}
