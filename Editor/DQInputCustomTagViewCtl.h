#pragma once

#include "engine/ZORAudioFile.h"
#include "engine/ZORTagMap.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class DQInputCustomTagViewCtl;

// Told when the user finishes or cancels the input.
class DQInputCustomTagViewCtlDelegate {
public:
    virtual ~DQInputCustomTagViewCtlDelegate() = default;
    virtual void inputCtlDidFinish(const QString& tagKey, const QString& tagValue, qint32 tagType) = 0;
    virtual void inputDidCancel() {}
};

// Answers the files the input is for.
class DQInputCustomTagViewCtlDataSource {
public:
    virtual ~DQInputCustomTagViewCtlDataSource() = default;
    virtual QList<ZORAudioFilePtr> inputCustomTagCtlGetAudioFiles(const DQInputCustomTagViewCtl* input) const = 0;
};

// The popover in which the user enters or changes one custom field: its name, value and kind.
// It refuses an empty name, a name one of the files' tag formats cannot keep and a name of a
// standard field of those formats, and offers
// the web-address kind only for files whose tags are ID3v2. Main thread only.
class DQInputCustomTagViewCtl : public QObject {
    Q_OBJECT
public:
    // The setting that names the host of the tag-mapping help page.
    static const QString HelpHostKey;

    explicit DQInputCustomTagViewCtl(QObject* parent = nullptr);
    ~DQInputCustomTagViewCtl() override;

    // The popover window, built on first request.
    QFrame* view();

    // Shows the name and the value (empty for none, a row whose values differ); the kind is
    // offered only for a common value of ID3v2 files, else it stays on "Normal Text".
    void setTagKey(const QString& tagKey, const std::optional<QString>& tagValue);
    void setTagType(qint32 tagType);
    void setTagKeyEditable(bool editable);

    void doneClicked();
    void cancelClicked();
    void helpClicked();

    // Whether every file's tags are ID3v2 (MPEG, AIFF, WAV); also with no file.
    bool isMP3File() const;
    // The native field names of each tag format of the files, by format bit.
    QMap<qint64, const ZORTagMap::TagMapDic*> getTagMapDic() const;
    // Whether the name is a native field name of one of the files' tag formats; APE and Xiph
    // readers upper-case names, so there the case does not count.
    bool isStandardTagName(const QString& name) const;

    QLineEdit* lblTagKey() const { return m_lblTagKey; }
    QPlainTextEdit* txtViewValue() const { return m_txtViewValue; }
    QComboBox* pbtnType() const { return m_pbtnType; }
    void setFinishDelegate(DQInputCustomTagViewCtlDelegate* delegate) { m_finishDelegate = delegate; }
    void setDataSource(DQInputCustomTagViewCtlDataSource* dataSource) { m_dataSource = dataSource; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<ZORAudioFilePtr> getSourceFiles() const;

    QPointer<QFrame> m_view;
    QLineEdit* m_lblTagKey = nullptr;
    QPlainTextEdit* m_txtViewValue = nullptr;
    QComboBox* m_pbtnType = nullptr;
    // The value shown stands for values that differ; left untouched, Done changes nothing.
    bool m_valueDiffers = false;
    DQInputCustomTagViewCtlDelegate* m_finishDelegate = nullptr;
    DQInputCustomTagViewCtlDataSource* m_dataSource = nullptr;
};
