/*
 * Builds in-memory audio files for the editor tests, collects their values, records restore
 * notifications and turns off a tip through the preferences.
 */
#include "EditorTestSupport.h"

#include "tests/common/AudioFileTestAccess.h"

namespace editortest {

ZORAudioFilePtr makeFile(const ZORAudioFile::TagDic& values, const QString& path, qint32 fileType)
{
    auto file = std::make_shared<ZORAudioFile>();
    file->setFilePath(path);
    file->setEumFileType(fileType);
    asRead(*file).setDicReadInfo(values);
    // Runs once the values are in place; tests rely on the finished file not being dirty.
    file->dumpMediaAttribInfo();
    return file;
}

// Gives one entry per file in list order, with equal values repeated.
QStringList valuesOf(const QList<ZORAudioFilePtr>& files, const QString& key)
{
    QStringList values;
    for (const ZORAudioFilePtr& file : files)
        values.append(file->getter(key));
    return values;
}

} // namespace editortest

#include "Editor/DQEditorNotifications.h"
#include "platform/core/UserDefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace editortest {

RestoreStatusRecorder::RestoreStatusRecorder()
{
    m_token = platform::NotificationCenter::defaultCenter().addObserver(
        DQEditorViewItemRestoreStatusChangedNotification, nullptr,
        [this](const platform::Notification& note) { m_keys.append(note.userInfo.value(u"tagKey"_s).toString()); });
}

// The callback holds a pointer to this recorder, so it must be removed before the recorder goes
// away.
RestoreStatusRecorder::~RestoreStatusRecorder()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_token);
}

void silenceSaveAllTip()
{
    // Writes to the standard store, so the setting outlasts the test that made it.
    platform::UserDefaults::standard().setBool(QStringLiteral("bShowSaveAllTip"), false);
}

} // namespace editortest
