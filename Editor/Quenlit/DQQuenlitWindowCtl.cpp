/*
 * Presents the lyric editor as a window-modal sheet and reports the code it closed with. The
 * dialog is built once and reused: openSheet attaches it to a parent, and closing leads through
 * the editor's downClicked, which writes the lyric and ends the dialog.
 */
#include "Editor/Quenlit/DQQuenlitWindowCtl.h"

#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "platform/core/DQLocalizedString.h"

#include <QDialog>
#include <QVBoxLayout>

namespace {

// Escape and the close box end the sheet through Done.
class QuenlitSheet : public QDialog {
public:
    explicit QuenlitSheet(DQQuenlitViewCtl* editor)
        : m_editor(editor)
    {
    }
    void reject() override { m_editor->downClicked(); }

private:
    DQQuenlitViewCtl* m_editor;
};

} // namespace

DQQuenlitWindowCtl::DQQuenlitWindowCtl(QObject* parent)
    : QObject(parent)
    , m_quenlitCtl(std::make_unique<DQQuenlitViewCtl>())
{
}

DQQuenlitWindowCtl::~DQQuenlitWindowCtl()
{
    // The editor's view lives in the window; it goes with the editor first.
    m_quenlitCtl.reset();
    delete m_window;
}

QDialog* DQQuenlitWindowCtl::window()
{
    if (!m_window) {
        m_window = new QuenlitSheet(m_quenlitCtl.get());
        // Needs m_window, which it fills with the editor's view.
        awakeFromNib();
    }
    return m_window;
}

void DQQuenlitWindowCtl::awakeFromNib()
{
    m_window->setWindowTitle(DQLocalizedString(QStringLiteral("Lyric Editor")));
    m_window->resize(760, 560);
    auto* layout = new QVBoxLayout(m_window);
    // The bottom strip holds the editor's buttons.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_quenlitCtl->view());
}

void DQQuenlitWindowCtl::openSheet(QWidget* parent, std::function<void(int)> didEnd)
{
    QDialog* sheet = window();
    // The flag has to be passed again, since changing the parent without it would turn the dialog
    // into an embedded child widget.
    sheet->setParent(parent, Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    // The dialog serves many openings; without the single shot, handlers of earlier openings would
    // run again.
    connect(sheet, &QDialog::finished, this, [didEnd = std::move(didEnd)](int code) { didEnd(code); },
            Qt::SingleShotConnection);
    sheet->open();
}

QWidget* DQQuenlitWindowCtl::sheetParent() const
{
    return m_window && m_window->isVisible() ? m_window->parentWidget() : nullptr;
}
