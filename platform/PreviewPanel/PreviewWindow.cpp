/*
 * Draws the preview panel as a parentless tool window with its widgets stacked from cover to play
 * button. Escape, space and the close box run one callback into the base class's close, which
 * hides the window through dismiss and ends the controller's control. The window is hidden rather
 * than destroyed, so the next present shows the same widgets again.
 */
#include "platform/PreviewPanel/PreviewWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace platform {

namespace {
constexpr int kCoverSize = 280;
} // namespace

// Escape, space and the close box all end the preview.
class PreviewWindow::Window : public QWidget {
public:
    explicit Window(std::function<void()> closed) : QWidget(nullptr, Qt::Tool), m_closed(std::move(closed)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
            m_closed();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Refusing the event keeps Qt from closing the window itself; the callback hides it
        // through dismiss.
        event->ignore();
        m_closed();
    }

private:
    std::function<void()> m_closed;
};

// The child widgets belong to the window, so deleting it in the destructor frees them too.
PreviewWindow::PreviewWindow() : m_window(new Window([this] { close(); }))
{
    m_window->setObjectName(QStringLiteral("PreviewWindow"));
    auto* layout = new QVBoxLayout(m_window);
    m_cover = new QLabel(m_window);
    m_cover->setFixedSize(kCoverSize, kCoverSize);
    m_cover->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_cover, 0, Qt::AlignHCenter);
    m_title = new QLabel(m_window);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_title->setFont(bold);
    m_artist = new QLabel(m_window);
    m_album = new QLabel(m_window);
    m_duration = new QLabel(m_window);
    for (QLabel* label : {m_title, m_artist, m_album, m_duration}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    m_play = new QPushButton(QStringLiteral("\u25B6"), m_window);
    // Without focus the button cannot take the space key, which has to reach the window to close
    // it.
    m_play->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_play, 0, Qt::AlignHCenter);
    QObject::connect(m_play, &QPushButton::clicked, m_window, [this] { playClicked(); });
}

PreviewWindow::~PreviewWindow()
{
    delete m_window;
}

QWidget* PreviewWindow::window() const
{
    return m_window;
}

bool PreviewWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void PreviewWindow::present()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreviewWindow::dismiss()
{
    m_window->hide();
}

void PreviewWindow::display(const std::optional<PreviewItem>& item)
{
    // Without an item, a default one blanks each label and the window title, so nothing of the
    // previous item stays.
    const PreviewItem shown = item.value_or(PreviewItem{});
    m_window->setWindowTitle(shown.url.fileName());
    // A 1000 by 500 cover becomes 280 by 140, centred in the fixed square; a null image clears the
    // old cover.
    m_cover->setPixmap(shown.cover.isNull()
                           ? QPixmap()
                           : QPixmap::fromImage(shown.cover.scaled(kCoverSize, kCoverSize, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation)));
    m_title->setText(shown.title);
    m_artist->setText(shown.artist);
    m_album->setText(shown.album);
    m_duration->setText(shown.duration);
    m_play->setEnabled(item.has_value());
}

} // namespace platform
