#pragma once

#include <QIcon>
#include <QString>

// The desktop theme's icon of that name; the picture bundled under the same name stands in.
QIcon DQThemeIcon(const QString& name);
