#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"
#include "online/DQAmazonSearchWndCtl.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "online/DQMusicBrainzSearchWndCtlDataSource.h"

#include <QList>
#include <QPointer>

class QObject;
class QWidget;

// What the online commands use of the window. Main thread.
class DQOnlineCommandsContext {
public:
    using Files = QList<ZORAudioFilePtr>;

    virtual ~DQOnlineCommandsContext() = default;

    virtual QWidget* sheetParentWindow() const = 0;
    virtual Files libraryFiles() const = 0;
    virtual Files selectedFiles() const = 0;
    virtual ZORAudioFilePtr selectedFile() const = 0;
    // Steps the library's selection by one.
    virtual void previousDown() = 0;
    virtual void nextDown() = 0;
    virtual void flushEditPanelWithItem(const ZORAudioFilePtr& file) = 0;
};

// The online look-ups of the main window: the MusicBrainz and Amazon sheets, each made on first
// use and following the library's selection, and the automatic identification of tags.
class DQMainWndOnlineCommands : public DQMusicBrainzSearchWndCtlDataSource,
                                public DQMusicBrainzSearchWndCtlDelegate,
                                public DQAmazonSearchWndCtlMainCtl {
public:
    // owner: the QObject the sheets belong to.
    DQMainWndOnlineCommands(DQOnlineCommandsContext& window, QObject* owner);
    ~DQMainWndOnlineCommands() override;

    // The rows of the Online menu's look-ups, their toolbar item and the rows' context menu.
    DQCommandTable commands();
    // Opens the sheet on the selected file and starts its search.
    void searchFromMusicBrainz();
    void searchFromAmazon();
    // Queues the selected files, or all of the library's.
    void identifyTags(bool all);
    // The sheets, null until first used.
    DQMusicBrainzSearchWndCtl* musicBrainzSheet() const { return m_musicBrainz; }
    DQAmazonSearchWndCtl* amazonSheet() const { return m_amazon; }

    // The sheets step the library's selection by one and search the file then selected.
    ZORAudioFilePtr mbSearchWndCtlGetSelectedAudioFile(DQMusicBrainzSearchWndCtl*) override
    {
        return m_window.selectedFile();
    }
    void mbSearchWndCtlDidClickNext(DQMusicBrainzSearchWndCtl* sheet) override { stepMusicBrainz(sheet, 1); }
    void mbSearchWndCtlDidClickPrev(DQMusicBrainzSearchWndCtl* sheet) override { stepMusicBrainz(sheet, -1); }
    void amazonPrevDown() override { stepAmazon(-1); }
    void amazonNextDown() override { stepAmazon(1); }
    void flushEditPanelWithItem(const ZORAudioFilePtr& file) override { m_window.flushEditPanelWithItem(file); }

private:
    void stepSelection(int step);
    void stepMusicBrainz(DQMusicBrainzSearchWndCtl* sheet, int step);
    void stepAmazon(int step);

    DQOnlineCommandsContext& m_window;
    QObject* m_owner;
    QPointer<DQMusicBrainzSearchWndCtl> m_musicBrainz;
    QPointer<DQAmazonSearchWndCtl> m_amazon;
};
