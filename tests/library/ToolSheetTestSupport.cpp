#include "tests/library/ToolSheetTestSupport.h"

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"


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
    return testsupport::runWithTagPairs(QStringLiteral("import sys\n"
                                                       "from mutagen.easyid3 import EasyID3\n"
                                                       "tags = EasyID3()\n"
                                                       "for pair in sys.argv[2:]:\n"
                                                       "    key, value = pair.split('=', 1)\n"
                                                       "    tags[key] = value\n"
                                                       "tags.save(sys.argv[1])\n"),
                                        path, easyTags);
}

} // namespace tooltest
