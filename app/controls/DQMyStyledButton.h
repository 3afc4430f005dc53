#pragma once

#include <QPainterPath>
#include <QPushButton>

// A button clipped to an outline with one rounded corner, stroked in a faint grey.
class DQMyStyledButton : public QPushButton {
    Q_OBJECT
public:
    explicit DQMyStyledButton(QWidget* parent = nullptr);

    // The outline of the button's rectangle with only its top-left corner rounded.
    static QPainterPath cornerPathWithBtn(const QRectF& bounds, double radious);
    // The clip, made once for the size the button had when it was made.
    const QPainterPath& maskPath() const { return m_maskPath; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath m_maskPath;
};
