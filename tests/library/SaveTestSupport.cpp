#include "tests/library/SaveTestSupport.h"

#include "engine/ZORAudioFileMgr.h"
#include "platform/Workspace/Workspace.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace savetest {

FakeMainCtl::FakeMainCtl()
    : window(std::make_unique<QWidget>())
    , library(std::make_unique<DQLibraryViewController>())
    , progress(std::make_unique<DQLoadingWndCtl>())
{
}

std::function<void()> FakeMainCtl::applyAllMerge() const
{
    return [self = const_cast<FakeMainCtl*>(this)] {
        ++self->merges;
        if (self->onMerge)
            self->onMerge();
    };
}

bool FakeMainCtl::load(const QStringList& paths)
{
    const qsizetype wanted = library->aryItems().size() + paths.size();
    library->loadMediasWithPaths(paths, -1);
    return testsupport::spinUntil([&] { return library->aryItems().size() == wanted; }, 20000);
}

QString FixtureFolder::add(const QString& fixture, const QString& name)
{
    const QString path = m_dir.path() + u'/' + (name.isEmpty() ? QFileInfo(fixture).fileName() : name);
    QFile::copy(testsupport::fixturePath(fixture), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

ZORAudioFilePtr reread(const QString& path)
{
    return ZORAudioFileMgr::createAudioFileWithPath(path, true);
}

OpenedUrls::OpenedUrls()
{
    platform::Workspace::setUrlHandler([this](const QUrl& url) {
        urls << url;
        return true;
    });
}

OpenedUrls::~OpenedUrls()
{
    platform::Workspace::setUrlHandler({});
}

} // namespace savetest
