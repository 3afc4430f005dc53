#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPushButton;

// The prompt over an empty file list: a dashed rounded square with a down arrow, a line
// of text and a help button. It takes drags, so that the table beneath can handle them.
// Its geometry is y-up, origin bottom-left.
class JKDropInTipsView : public QWidget {
    Q_OBJECT
public:
    explicit JKDropInTipsView(QWidget* parent = nullptr);

    QString strPromot() const { return m_strPromot; }
    // Also what assistive tools read, since the text is only painted.
    void setStrPromot(const QString& text);

    // Until set, each colour follows the palette, so it changes with the appearance.
    QColor clrNorBg() const;
    void setClrNorBg(const QColor& colour) { m_clrNorBg = colour; }
    QColor clrHlBg() const;
    void setClrHlBg(const QColor& colour) { m_clrHlBg = colour; }
    QColor clrNorArrowFill() const;
    void setClrNorArrowFill(const QColor& colour) { m_clrNorArrowFill = colour; }
    QColor clrHlArrowFill() const;
    void setClrHlArrowFill(const QColor& colour) { m_clrHlArrowFill = colour; }

    double fArrowWidth() const { return m_fArrowWidth; }
    void setFArrowWidth(double width) { m_fArrowWidth = width; }
    double fArrowRectWidth() const { return m_fArrowRectWidth; }
    void setFArrowRectWidth(double width) { m_fArrowRectWidth = width; }
    bool bHighlighted() const { return m_bHighlighted; }
    void setBHighlighted(bool highlighted) { m_bHighlighted = highlighted; }

    QPushButton* btnFunction() const { return m_btnFunction; }

    QRectF squareRect() const;
    QPolygonF arrowOutline() const;
    // The text's box for a text of the given size.
    QRectF promptRect(const QSizeF& textSize) const;
    // The prompt as painted: its font, and its size on as many lines as the view's width needs.
    QFont promptFont() const;
    QSizeF promptSize() const;
    // Centred, its bottom 128 below the middle, or lower when the text would reach it.
    void layoutCenterBtn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double promptRoom() const;

    QString m_strPromot;
    std::optional<QColor> m_clrNorBg;
    std::optional<QColor> m_clrHlBg;
    std::optional<QColor> m_clrNorArrowFill;
    std::optional<QColor> m_clrHlArrowFill;
    double m_fArrowWidth = 50;
    double m_fArrowRectWidth = 100;
    bool m_bHighlighted = false;
    QPushButton* m_btnFunction = nullptr;
};
