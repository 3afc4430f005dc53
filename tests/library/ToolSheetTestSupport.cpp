#include "tests/library/ToolSheetTestSupport.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "tests/common/TestSupport.h"

#include <QProcess>

#include <algorithm>

namespace tooltest {

bool FakeToolMainCtl::load(const QStringList& paths)
{
    const qsizetype wanted = library->aryItems().size() + paths.size();
    library->loadMediasWithPaths(paths, -1);
    if (!testsupport::spinUntil([&] { return library->aryItems().size() == wanted; }, 20000))
        return false;
    library->tableView()->selectRow(0);
    return library->selectedItem() != nullptr;
}

bool FakeToolMainCtl::appShouldTerminate() const
{
    const auto& shown = library->filteredItems();
    return std::none_of(shown.cbegin(), shown.cend(),
                        [](const ZORAudioFilePtr& file) { return file->isDirty() || file->encodingChanged(); });
}

bool writeID3Tags(const QString& path, const QMap<QString, QString>& easyTags)
{
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys\n"
                                    "from mutagen.easyid3 import EasyID3\n"
                                    "tags = EasyID3()\n"
                                    "for pair in sys.argv[2:]:\n"
                                    "    key, value = pair.split('=', 1)\n"
                                    "    tags[key] = value\n"
                                    "tags.save(sys.argv[1])\n"),
                     path};
    for (auto it = easyTags.cbegin(); it != easyTags.cend(); ++it)
        args << it.key() + u'=' + it.value();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), args);
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

} // namespace tooltest
