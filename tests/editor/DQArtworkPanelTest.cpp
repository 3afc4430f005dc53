/*
 * Drives the artwork panel the way a user would and checks three things after each action: the
 * grid model, the widgets around it, and the pictures held by the audio files. A test builds files
 * whose artwork counts as read, hands them to show, then acts through drops, key presses, cell
 * menus or segments. Dialogs are answered from lists that a test fills in the scripted prompter
 * beforehand, and the prompter's record of questions tells whether the user saw a message. Files
 * on disk live in a temporary folder of the fixture.
 */
#include "EditorTestSupport.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQArtworkCollectionViewImageItem.h"
#include "Editor/DQArtworkCollectionViewImagesItem.h"
#include "Editor/DQArtworkPictureFiles.h"
#include "Editor/DQArtworkViewController.h"
#include "Editor/DQEditorNotifications.h"
#include "platform/Workspace/Workspace.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// Makes a new item from the fixture's bytes on each call, with the media type taken from the
// suffix: PNG for .png, JPEG for anything else. Tests that need the same picture in two files must
// therefore call this once and share the pointer.
ZORAudioAlbumImgItemPtr readPicture(qint64 coverType, const QString& fixture = QStringLiteral("cover.jpg"))
{
    const QByteArray bytes = testsupport::readBytes(testsupport::fixturePath(fixture));
    return ZORAudioAlbumImgItem::itemWithImgData(bytes, coverType,
                                                 fixture.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                                                                                         : QStringLiteral("image/jpeg"));
}

// Sets the pictures through the test access and then resets the originals, so the list is both the
// working and the as-read state and the file starts out unchanged. Without the reset, checks on
// dirtiness and restore would start from the wrong base.
ZORAudioFilePtr fileWith(const ZORAudioFile::AlbumImgList& imgs, const QString& path = QStringLiteral("/music/a.mp3"),
                         qint32 fileType = ZORFileTypeMPEG)
{
    ZORAudioFilePtr file = makeFile({}, path, fileType);
    asRead(*file).setAlbumImgs(imgs);
    file->resetOriginalInfos();
    return file;
}

class ArtworkPanelTest : public PanelTest<DQArtworkViewController> {
protected:
    // Files placed in a temporary folder: copies of fixtures, or raw bytes.
    QString place(const QString& name, const QByteArray& bytes)
    {
        // A failed write is reported here, but the path is returned anyway, so the test goes on
        // and may fail again later.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeBytes(path, bytes));
        return path;
    }
    QString placeFixture(const QString& name, const QString& fixture)
    {
        return place(name, testsupport::readBytes(testsupport::fixturePath(fixture)));
    }
    // Calls the model's drop entry directly with local file URLs, without a mouse drag. The row is
    // the gap to drop into: 1 means between the first and the second thumbnail. The result is the
    // model's own answer, which says that the drop was handled, not that a picture was added.
    bool drop(const QStringList& paths, int row)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        return panel.gridModel()->dropMimeData(&data, Qt::CopyAction, row, 0, QModelIndex());
    }
    // Replaces any earlier selection, so exactly this row is selected afterwards.
    void selectRow(int row)
    {
        panel.collectionView()->selectionModel()->select(panel.gridModel()->index(row), QItemSelectionModel::ClearAndSelect);
    }

    QTemporaryDir dir;
    testsupport::ScriptedPrompter prompter;
};

TEST_F(ArtworkPanelTest, DifferingListsShowOnePlaceholderAndNoApplyToAll)
{
    // One picture in the first file and two in the second make the lists differ, so the grid has a
    // single cell, whose count is the sum over the files: 1 + 2 = 3.
    show({fileWith({readPicture(3)}), fileWith({readPicture(4), readPicture(4)}, u"/music/b.mp3"_s)});
    ASSERT_EQ(panel.gridModel()->rowCount(), 1);
    const QModelIndex cell = panel.gridModel()->index(0);
    EXPECT_TRUE(cell.data(DQArtworkGridModel::PlaceholderRole).toBool());
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QStringLiteral("<Multiple>"));
    EXPECT_EQ(cell.data(DQArtworkGridModel::CountRole).toLongLong(), 3);
    EXPECT_FALSE(cell.data(Qt::DecorationRole).value<QImage>().isNull());
    EXPECT_FALSE(cell.flags() & Qt::ItemIsDragEnabled);
    EXPECT_EQ(panel.lblTips()->text(), QStringLiteral("<Multiple Artworks>"));
    EXPECT_FALSE(panel.chkApplyAll()->isEnabled());

    // With the checkbox disabled, asking to switch it on must change nothing, or several files'
    // differing pictures would be offered as one value to apply.
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_FALSE(panel.chkApplyAll()->isChecked());
    EXPECT_TRUE(panel.getApplyAllItems()->isEmpty());
}

TEST_F(ArtworkPanelTest, DeleteOnThePlaceholderEmptiesEveryFile)
{
    show({fileWith({readPicture(3)}), fileWith({}, u"/music/b.mp3"_s)});
    selectRow(0);
    // The placeholder can be selected like a thumbnail, which is enough to enable segment 1.
    EXPECT_TRUE(panel.segmentCtl()->segmentButton(1)->isEnabled());
    // The key event goes to the collection view itself, so the view's own key handling is part of
    // what is tested.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.collectionView(), &press);
    for (const ZORAudioFilePtr& file : files)
        EXPECT_TRUE(file->albumImgs().isEmpty());
    EXPECT_EQ(panel.gridModel()->rowCount(), 0);
    EXPECT_EQ(panel.lblTips()->text(), QStringLiteral("No Artwork"));
    // isHidden reads the button's own flag. isVisible would also depend on whether the parent
    // widgets are on screen.
    EXPECT_FALSE(panel.btnRestore()->isHidden());
    EXPECT_TRUE(panel.groupIsDirty());
}

TEST_F(ArtworkPanelTest, TwoImagesDroppedBetweenThumbnailsGoThereInTheirOrder)
{
    const ZORAudioAlbumImgItemPtr first = readPicture(3), second = readPicture(4);
    show({fileWith({first, second})});
    const QString jpg = placeFixture(u"one.jpg"_s, u"cover.jpg"_s);
    const QString png = placeFixture(u"two.png"_s, u"cover.png"_s);
    // The drop goes into gap 1 of a list of two, so the result is first, one.jpg, two.png, second.
    // The two existing items are compared as items, which shows that they were moved aside and not
    // rebuilt.
    EXPECT_TRUE(drop({jpg, png}, 1));
    const ZORAudioFile::AlbumImgList& imgs = files.first()->albumImgs();
    ASSERT_EQ(imgs.size(), 4);
    EXPECT_EQ(imgs.at(0), first);
    // The name of a dropped picture is the full path of its file.
    EXPECT_EQ(imgs.at(1)->imgName(), jpg);
    EXPECT_EQ(imgs.at(1)->fileType(), quint64(ZORImageFileTypeJPEG));
    EXPECT_EQ(imgs.at(2)->imgName(), png);
    EXPECT_EQ(imgs.at(2)->fileType(), quint64(ZORImageFileTypePNG));
    EXPECT_EQ(imgs.at(3), second);
    EXPECT_EQ(panel.gridModel()->rowCount(), 4);
    EXPECT_EQ(panel.lblTips()->text(), QStringLiteral("4 Artworks"));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(ArtworkPanelTest, ANonImageDroppedIsRefusedWithAMessage)
{
    show({fileWith({})});
    // The name ends in .jpg but the content is text: the decision must come from the bytes and not
    // from the suffix.
    const QString text = place(u"cover.jpg"_s, "not a picture at all");
    // The drop counts as handled although nothing is added, because the user gets a message about
    // it.
    EXPECT_TRUE(drop({text}, 0));
    EXPECT_TRUE(files.first()->albumImgs().isEmpty());
    EXPECT_EQ(files.first()->dirtyReason(), 0);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("Only image files can be added as artwork."));
    EXPECT_TRUE(prompter.asked.first().informative.contains(QStringLiteral("is not an image")));
    // An empty list of URLs is still taken as a drop, while data that carries text alone is turned
    // down.
    EXPECT_TRUE(drop({}, 0));
    QMimeData plain;
    plain.setText(QStringLiteral("words"));
    EXPECT_FALSE(panel.gridModel()->dropMimeData(&plain, Qt::CopyAction, 0, 0, QModelIndex()));
}

TEST_F(ArtworkPanelTest, AnImageOfAnotherFormatBecomesPNG)
{
    show({fileWith({})});
    // The picture is written as a BMP, so the drop starts from a format that the panel has to
    // convert.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString bmp = dir.filePath(u"picture.bmp"_s);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    EXPECT_TRUE(drop({bmp}, 0));
    ASSERT_EQ(files.first()->albumImgs().size(), 1);
    const ZORAudioAlbumImgItemPtr item = files.first()->albumImgs().first();
    EXPECT_EQ(item->fileType(), quint64(ZORImageFileTypePNG));
    // Looks at the leading bytes too, which proves that the picture was encoded again and not
    // merely labelled as PNG.
    EXPECT_TRUE(item->imageData().startsWith("\x89PNG"));
    EXPECT_EQ(item->coverType(), ZORCoverArtTypeFrontCover);
}

TEST_F(ArtworkPanelTest, OpenPanelOffersJpegAndAppendsOnlyTheImages)
{
    show({fileWith({}), fileWith({}, u"/music/b.mp3"_s)});
    // The answer mixes a picture with a text file: the picture is added to both files, and the
    // text file leads to the single message counted at the end.
    prompter.filesToChoose = {placeFixture(u"front.jpeg"_s, u"cover.jpg"_s), place(u"notes.txt"_s, "text")};
    panel.bottomSegmentDown(0);
    EXPECT_TRUE(prompter.filePanelExtensions.contains(QStringLiteral("jpeg")));
    for (const ZORAudioFilePtr& file : files)
        ASSERT_EQ(file->albumImgs().size(), 1);
    // Both files receive the same item. That keeps their lists equal, so the grid shows one
    // thumbnail instead of the placeholder.
    EXPECT_EQ(files.at(0)->albumImgs().first(), files.at(1)->albumImgs().first());
    EXPECT_EQ(panel.gridModel()->rowCount(), 1);
    EXPECT_EQ(prompter.asked.size(), 1);
}

TEST_F(ArtworkPanelTest, DraggingTheFirstThumbnailBehindTheLastMovesItInEveryFile)
{
    const ZORAudioAlbumImgItemPtr a = readPicture(3), b = readPicture(4), c = readPicture(5);
    show({fileWith({a, b, c}), fileWith({a, b, c}, u"/music/b.mp3"_s)});
    // mimeData hands its result to the caller, hence the unique_ptr. The data stands for a drag
    // that began in this grid, which is why it validates as a move and not as a copy.
    std::unique_ptr<QMimeData> data(panel.gridModel()->mimeData({panel.gridModel()->index(0)}));
    EXPECT_EQ(panel.gridValidateDrop(data.get()), Qt::MoveAction);
    // Qt reports a drop outside the items as row -1. Here it means the end of the list, so a, b, c
    // becomes b, c, a.
    EXPECT_TRUE(panel.gridModel()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_EQ(file->albumImgs(), (ZORAudioFile::AlbumImgList{b, c, a}));
    // Once the drag has ended, the same data must be refused: its row refers to a list that has
    // been reordered since.
    panel.collectionViewDragEnded();
    EXPECT_FALSE(panel.gridModel()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST_F(ArtworkPanelTest, CoverTypeChangesAndRestore)
{
    // Kept by the test so that it can see later whether the item itself or a copy of it was
    // changed.
    const ZORAudioAlbumImgItemPtr front = readPicture(3);
    show({fileWith({front})});
    RestoreStatusRecorder restores;
    int posted = 0;
    // The observer is declared after the counter it captures by reference, so it is destroyed
    // first and cannot count into a dead variable.
    platform::ScopedObserver observer(DQAudioArtworkCoverTypeChangedNotification, nullptr,
                                      [&posted](const platform::Notification&) { ++posted; });
    std::unique_ptr<DQBaseArtworkCollectionViewItem> cell = panel.cellForRow(0);
    ASSERT_TRUE(cell);
    cell->menuForRightClickEvent();
    // The 21 entries stand at indexes 0 to 20, and the index is the cover type: a picture of type
    // 3 has the entry at index 3 checked.
    ASSERT_EQ(cell->coverTypeMenu()->actions().size(), 21);
    EXPECT_TRUE(cell->coverTypeMenu()->actions().at(3)->isChecked());

    // Choosing the type that the picture already has must neither post a notification nor make the
    // file dirty.
    cell->coverTypeItemClicked(3);
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(files.first()->isDirty());

    cell->coverTypeItemClicked(8);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(files.first()->albumImgs().first()->coverType(), 8);
    // The change went into a new item in the file's list. The item that was read still has type 3,
    // which is what lets restore bring it back.
    EXPECT_EQ(front->coverType(), 3);
    EXPECT_EQ(panel.gridModel()->index(0).data().toString(), ZORAudioAlbumImgItem::getCoverTypeName(8));
    EXPECT_TRUE(panel.groupIsDirty());
    EXPECT_EQ(restores.count(u"AlbumImg"_s), 1);

    panel.restoreClicked();
    EXPECT_EQ(files.first()->albumImgs().first()->coverType(), 3);
    EXPECT_FALSE(panel.groupIsDirty());
    EXPECT_FALSE(files.first()->isDirty());
    // One status for the change and one for the restore make two.
    EXPECT_EQ(restores.count(u"AlbumImg"_s), 2);
}

TEST_F(ArtworkPanelTest, CoverTypeChangeOnAnMP4FileIsRefused)
{
    // The type decides here, as MP4 files refuse a change of cover type. The refusal is one
    // message, and the file stays as it was.
    show({fileWith({readPicture(3)}, u"/music/a.m4a"_s, ZORFileTypeMP4)});
    panel.cellForRow(0)->coverTypeItemClicked(8);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("The \"M4A\" file type is not available for cover type changing currently!"));
    EXPECT_EQ(files.first()->albumImgs().first()->coverType(), 3);
    EXPECT_FALSE(files.first()->isDirty());
}

TEST_F(ArtworkPanelTest, SavingAllPicturesNeverReplacesAFileInTheFolder)
{
    // The lists differ, so cell 0 is the placeholder for several pictures. Both pictures are front
    // covers of a.mp3 and would get the same file name, a.mp3_Front Cover.jpg, which the test also
    // occupies beforehand.
    show({fileWith({readPicture(3), readPicture(3)}), fileWith({}, u"/music/b.mp3"_s)});
    const QString existing = place(u"a.mp3_Front Cover.jpg"_s, "keep me");
    prompter.folderAnswers = {dir.path()};
    std::unique_ptr<DQBaseArtworkCollectionViewItem> cell = panel.cellForRow(0);
    ASSERT_TRUE(dynamic_cast<DQArtworkCollectionViewImagesItem*>(cell.get()));
    cell->saveImageToLocal();
    EXPECT_EQ(prompter.folderPanelPrompts, QStringList{u"Save 2 album covers to Local"_s});
    // The taken name is left alone, and the two pictures move on to the counters (1) and (2).
    EXPECT_EQ(testsupport::readBytes(existing), QByteArray("keep me"));
    const QByteArray cover = testsupport::readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    EXPECT_EQ(testsupport::readBytes(dir.filePath(u"a.mp3_Front Cover(1).jpg"_s)), cover);
    EXPECT_EQ(testsupport::readBytes(dir.filePath(u"a.mp3_Front Cover(2).jpg"_s)), cover);
    EXPECT_TRUE(prompter.asked.isEmpty());

    // This folder does not exist, so both writes fail. The failures are gathered in one message
    // that lists the plain names, without counters.
    prompter.folderAnswers = {dir.filePath(u"missing/folder"_s)};
    cell->saveImageToLocal();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().informative, QStringLiteral("a.mp3_Front Cover.jpg\na.mp3_Front Cover.jpg"));
}

TEST_F(ArtworkPanelTest, SavingOnePictureProposesItsNameAndShowsTheFile)
{
    show({fileWith({readPicture(3, u"cover.png"_s)})});
    QList<QUrl> opened;
    // The handler captures a local list by reference, so it has to be taken out again before the
    // test returns. Returning true reports the URL as handled.
    platform::Workspace::setUrlHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    prompter.savePanelAnswers = {dir.filePath(u"saved.png"_s)};
    panel.cellForRow(0)->saveImageToLocal();
    platform::Workspace::setUrlHandler({});
    ASSERT_EQ(prompter.savePanelRequests.size(), 1);
    EXPECT_EQ(prompter.savePanelRequests.first().proposedName, QStringLiteral("a.mp3_Front Cover.png"));
    EXPECT_EQ(prompter.savePanelRequests.first().title, QStringLiteral("Save Front Cover to Local"));
    EXPECT_EQ(testsupport::readBytes(dir.filePath(u"saved.png"_s)),
              testsupport::readBytes(testsupport::fixturePath(u"cover.png"_s)));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(ArtworkPanelTest, APictureThatCanNoLongerBeReadShowsAsSuch)
{
    // An item without bytes stands in the list like any other, but it has no image to decode, so
    // the cell carries the unreadable mark and a null image.
    show({fileWith({ZORAudioAlbumImgItem::itemWithImgData(QByteArray(), 3, QStringLiteral("image/jpeg"))})});
    const QModelIndex cell = panel.gridModel()->index(0);
    EXPECT_TRUE(cell.data(DQArtworkGridModel::UnreadableRole).toBool());
    EXPECT_TRUE(cell.data(Qt::DecorationRole).value<QImage>().isNull());
    // A target is chosen, yet nothing may be created there: the user gets a message rather than an
    // empty picture file.
    prompter.savePanelAnswers = {dir.filePath(u"lost.jpg"_s)};
    panel.cellForRow(0)->saveImageToLocal();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"lost.jpg"_s)));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("The picture could not be saved."));
}

TEST_F(ArtworkPanelTest, ApplyToAllCarriesTheCurrentFilesPictures)
{
    show({fileWith({readPicture(3)})});
    EXPECT_TRUE(panel.chkApplyAll()->isEnabled());
    panel.switchAllApplyToAllCheckboxState(1);
    // Takes a copy of the records, since the checkbox is switched off again further down and the
    // list behind the pointer is then empty.
    const QList<QVariantMap> records = *panel.getApplyAllItems();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().value(DQApplyAllMapKey).toString(), QStringLiteral("AlbumImg"));
    EXPECT_EQ(records.first().value(DQApplyAllStringKey).value<ZORAudioFile::AlbumImgList>(), files.first()->albumImgs());
    panel.switchAllApplyToAllCheckboxState(0);
    EXPECT_TRUE(panel.getApplyAllItems()->isEmpty());
    panel.switchAllApplyToAllCheckboxState(1);
    // Showing files again clears the checkbox, even when they are the same files, so a choice does
    // not carry over to the next selection.
    show(files);
    EXPECT_FALSE(panel.chkApplyAll()->isChecked());
}

TEST_F(ArtworkPanelTest, ZoomScalesTheCells)
{
    EXPECT_EQ(panel.cellSize(), QSize(70, 90));
    // The slider counts in per cent of the basic cell: 200 turns 70 by 90 into 140 by 180.
    panel.zoomSlider()->setValue(200);
    EXPECT_EQ(panel.cellSize(), QSize(140, 180));
}

} // namespace
