#include "app/DQMainWndEncodingCommands.h"

#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"

void DQMainWndEncodingCommands::confirmEncoding(const QString& name, const Files& shown)
{
    const auto found = gEncodingTable().constFind(name);
    setGEncoding(found != gEncodingTable().constEnd() ? found->codecName : QStringLiteral("UTF-8"));
    for (const ZORAudioFilePtr& file : shown)
        file->setEncodingChanged(true);
}
