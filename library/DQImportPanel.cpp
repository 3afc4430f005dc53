#include "library/DQImportPanel.h"

#include "engine/ZORAudioFileMgr.h"
#include "platform/core/DQLocalizedString.h"

#include <QFileInfo>

DQImportPanel::DQImportPanel(QWidget* parent) : QFileDialog(parent)
{
    // The platform's own panels choose files or folders, never both.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    QStringList patterns;
    // Name filters follow the file system's case, so both usual spellings are offered.
    for (const QString& extension : ZORAudioFileMgr::audioExtensions()) {
        for (const QString& spelled : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + spelled;
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    setNameFilter(DQLocalizedString(QStringLiteral("Audio Files")) + QStringLiteral(" (") + patterns.join(u' ') + u')');
    setWindowTitle(DQLocalizedString(QStringLiteral("Import")));
}

void DQImportPanel::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return;
    for (const QString& path : chosen) {
        if (!QFileInfo::exists(path))
            return;
    }
    QDialog::accept();
}
