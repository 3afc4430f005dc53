#pragma once

#include <QVariantList>

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQLyricTagsTransformer.h"

#include <QUrl>

#include <functional>
#include <memory>

class DQMyTextView;
class DQQuenlitMainCtl;
class DQQuenlitWindowCtl;
class DQSegmentedControl;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

// Settings: the alignment segment of the lyric text (an int, absent means centred), and the
// lyric search sites, a list of {"title", "format"} whose format holds "%@" for the artist and
// then "%@" for the title.
extern const QString LyricAligenKey;
extern const QString DQLyricSearchSitesKey;
// The value the application registers for DQLyricSearchSitesKey: seven public lyric search
// pages whose query holds the artist and the title.
QVariantList DQDefaultLyricSearchSites();

// The lyrics tab of the tag editor: the lyric of the selected files as editable text, with
// restore, apply-to-all, alignment, web searches and the timed-lyrics editor of the first file.
// Main thread only.
class DQLyricsViewController : public DQBaseTabItemViewCtl {
    Q_OBJECT
public:
    explicit DQLyricsViewController(QObject* parent = nullptr);
    ~DQLyricsViewController() override;

    DQLyricTagsTransformer* transformer() const override { return &m_transFormer; }
    // The window's services, handed on to every editor this panel opens.
    void setMainCtl(DQQuenlitMainCtl* mainCtl) { m_mainCtl = mainCtl; }
    // What the download button does; the window sets it. Without one the button stays disabled.
    void setLrcDownloadAction(std::function<void()> action) { m_lrcDownloadAction = std::move(action); }

    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    void flushWithAudioItem(const ZORAudioFilePtr& file);
    std::optional<QList<QVariantMap>> getApplyAllItems() const override;
    void switchAllApplyToAllCheckboxState(qint64 state) override;
    void serializeToAudioItem() override;
    bool groupIsDirty() const override;
    bool isEdittingLyric() const;

    void aligenDown();
    void searchLyricDown();
    void lyricsettingsClicked();
    void restoreClicked();
    void textDidChange();

    // The address a search on the site of that index opens for the first file; none without a
    // file or such a site.
    std::optional<QUrl> searchURL(int site) const;

    DQQuenlitWindowCtl* editorCtl() const { return m_editorCtl.get(); }
    DQSegmentedControl* ctlAligen() const { return m_ctlAligen; }
    DQMyTextView* txtContent() const { return m_txtContent; }
    QComboBox* pBtnSites() const { return m_pBtnSites; }
    QCheckBox* chkApplyAll() const { return m_chkApplyAll; }
    QPushButton* btnLrcSetting() const { return m_btnLrcSetting; }
    QPushButton* btnLrcDownload() const { return m_btnLrcDownload; }
    QToolButton* btnRestore() const { return m_btnRestore; }

protected:
    QWidget* buildView() override;
    void viewDidLoad() override;

private:
    void updateRestoreBtnStatus();
    // Shows the lyric; the text as shown counts as untouched until the user edits it.
    void showLyric(const std::optional<QString>& lyric);
    QString shownText() const;

    mutable DQLyricTagsTransformer m_transFormer;
    DQQuenlitMainCtl* m_mainCtl = nullptr;
    std::function<void()> m_lrcDownloadAction;
    std::unique_ptr<DQQuenlitWindowCtl> m_editorCtl;
    QString m_filledText;
    DQSegmentedControl* m_ctlAligen = nullptr;
    DQMyTextView* m_txtContent = nullptr;
    QComboBox* m_pBtnSites = nullptr;
    QCheckBox* m_chkApplyAll = nullptr;
    QPushButton* m_btnLrcSetting = nullptr;
    QPushButton* m_btnLrcDownload = nullptr;
    QToolButton* m_btnRestore = nullptr;
};
