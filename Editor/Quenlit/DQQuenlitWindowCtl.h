#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DQQuenlitViewCtl;
class QDialog;
class QWidget;

// The sheet of the lyric editor: a window-modal dialog around the editor's view. Closing it by
// the window's own means ends it as Done does, so the text is written back first.
class DQQuenlitWindowCtl : public QObject {
    Q_OBJECT
public:
    explicit DQQuenlitWindowCtl(QObject* parent = nullptr);
    ~DQQuenlitWindowCtl() override;

    DQQuenlitViewCtl* quenlitCtl() const { return m_quenlitCtl.get(); }
    // The sheet's window, built on first request.
    QDialog* window();
    // Shows the window as a sheet on the parent; the handler gets the code it ends with.
    void openSheet(QWidget* parent, std::function<void(int)> didEnd);
    // The window the sheet is shown on, null while it is not shown.
    QWidget* sheetParent() const;

private:
    void awakeFromNib();

    std::unique_ptr<DQQuenlitViewCtl> m_quenlitCtl;
    QPointer<QDialog> m_window;
};
