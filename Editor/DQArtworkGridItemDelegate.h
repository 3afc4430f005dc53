#pragma once

#include <QSize>
#include <QStyledItemDelegate>

// Draws one cell of the artwork grid: the thumbnail over its caption, a marked box for a
// picture that can no longer be read, or for the placeholder two stacked pictures with a red
// count badge.
class DQArtworkGridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setCellSize(const QSize& size) { m_cellSize = size; }
    QSize cellSize() const { return m_cellSize; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize m_cellSize{70, 90};
};
