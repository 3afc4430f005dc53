#include "app/DQMainWndEncodingCommands.h"

#include "app/MainWndController.h"

#include "app/controls/DQTextEncodings.h"
#include "app/controls/ZORExtension.h"

void DQMainWndEncodingCommands::confirmEncoding(const QString& name, const Files& shown)
{
    const auto found = gEncodingTable().constFind(name);
    setGEncoding(found != gEncodingTable().constEnd() ? found->codecName : QStringLiteral("UTF-8"));
    for (const ZORAudioFilePtr& file : shown)
        file->setEncodingChanged(true);
}

DQCommandTable DQMainWndEncodingCommands::commands(MainWndController& window)
{
    MainWndController* w = &window;
    return {{{"button"}, "selectEncodingDown:", {}, {}, "The text encoding tag text is read in", {},
             [w] { w->selectEncodingDown(); }, DQCommandRule::Always}};
}
