#include "app/DQMainWndEncodingCommands.h"

#include "app/controls/DQTextEncodings.h"
#include "app/controls/ZORExtension.h"

void DQMainWndEncodingCommands::confirmEncoding(const QString& name, const Files& shown)
{
    const auto found = gEncodingTable().constFind(name);
    setGEncoding(found != gEncodingTable().constEnd() ? found->codecName : QStringLiteral("UTF-8"));
    for (const ZORAudioFilePtr& file : shown)
        file->setEncodingChanged(true);
}
