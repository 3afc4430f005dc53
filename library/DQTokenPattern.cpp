#include "library/DQTokenPattern.h"

#include "DQBaseCore/Classes/GlobalFun.h"

namespace {

qsizetype extensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < fileName.size() - 1 ? dot : -1;
}

} // namespace

QStringList DQTokenPattern::split(const QString& pattern)
{
    return pattern.split(QLatin1Char(','));
}

QString DQTokenPattern::userDefaultsKey(const QString& baseKey)
{
    const QString language = GlobalFun::getSystemLocalLanguage();
    return language.isEmpty() ? baseKey : QStringLiteral("%1_%2").arg(baseKey, language);
}

QString DQTokenPattern::baseName(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString DQTokenPattern::extension(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
