#include "UIKitTestSupport.h"

#include <QColor>

namespace uikittest {

int ScriptedPrompter::runWarning(const QString& message, const QString& informative, const QStringList& buttons)
{
    warnings << Warning{message, informative, buttons};
    return warningAnswer;
}

void ScriptedPrompter::chooseFolders(QWidget*, std::function<void(const QStringList&)> done)
{
    done(foldersToChoose);
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString&, const QString& startFolder)
{
    folderPanelStarts << startFolder;
    if (folderAnswers.empty())
        return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

QImage solidImage(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace uikittest
