/*
 * Registers in one table the values that settings fall back on while nothing has been stored for
 * them. It has to run before the first setting is read, or that reader finds no fallback.
 */
#include "app/DQMainWndDefaults.h"

#include "app/MainWndController.h"
#include "app/core/ZORExtension.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "Editor/DQLyricsViewController.h"
#include "platform/core/UserDefaults.h"

void DQMainWndDefaults::registerDefaults()
{
    // Several keys are spelled out as literals, so each must match its reader's spelling exactly;
    // a differing letter would register a value nobody looks up. The qint64 casts fix the type of
    // the numbers instead of leaving it to the literal. A choice stored as a number or text has to
    // be one its pane offers, as "0x" is among the General pane's number styles.
    platform::UserDefaults::standard().registerDefaults({
        {DQTrimLRCTimeKey, false},
        {DQLyricSearchSitesKey, DQDefaultLyricSearchSites()},
        {QStringLiteral("IdentifyAlbumCoverKey"), true},
        {QStringLiteral("IdentifyLyricKey"), true},
        {QStringLiteral("PopLRCWnd"), qint64(1)},
        {QStringLiteral("ServerType1"), qint64(2)},
        {QStringLiteral("bStripAPEINMP3"), qint64(0)},
        {QStringLiteral("bStripID3V1INMP3"), qint64(1)},
        {QStringLiteral("SearchType"), qint64(1)},
        {QStringLiteral("defaultOutPathKey"), qint64(0)},
        {QStringLiteral("DefaultRenamePathOptionKey"), qint64(1)},
        {QStringLiteral("DefaultRenameOutputPathKey"), GlobalFun::defaultOutputFolder()},
        {QStringLiteral("ArtWorkDownloadOptionsKey"), qint64(0)},
        {QStringLiteral("ArtWorkFmtOptionsKey"), qint64(0)},
        {QStringLiteral("DQ_LAST_RENAME_DATE_STYLE"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("CustomColumnsDefKey1"),
         QStringList{QStringLiteral("fileName"), QStringLiteral("duration"), QStringLiteral("artist"),
                     QStringLiteral("track"), QStringLiteral("date")}},
        {QStringLiteral("TrackDiscNumFormatTypeKey"), QStringLiteral("0x")},
        {QStringLiteral("ID3V2SaveTagMajorVersionKey"), qint64(4)},
        {QStringLiteral("bStripID3V1InFlacFileKey"), true},
        {QStringLiteral("PreferedTagFmtInFlacFileKey"), qint64(0)},
        {MAIN_WINDOW_LAYOUT_DIRECTION_KEY, qint64(0)},
    });
}
