#pragma once

#include <QStyledItemDelegate>

// The value column of the custom tags table: a row whose values differ shows as empty text
// with the placeholder "<Multiple Values>", in the cell and in its editor.
class DQCustomTagValueTextFieldCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The role that answers whether the row's values differ.
    static constexpr int MultipleValuesRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QString placeholder();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
