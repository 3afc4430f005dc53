/*
 * Leaves drawing and editor creation to the base delegate, then adds the placeholder where the
 * model answers true for MultipleValuesRole.
 */
#include "Editor/DQCustomTagValueTextFieldCell.h"

#include "platform/core/DQLocalizedString.h"

#include <QLineEdit>
#include <QPainter>

QString DQCustomTagValueTextFieldCell::placeholder()
{
    return DQLocalizedString(QStringLiteral("<Multiple Values>"));
}

void DQCustomTagValueTextFieldCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paints first, so that its background cannot cover the placeholder.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(MultipleValuesRole).toBool())
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, placeholder());
    painter->restore();
}

QWidget* DQCustomTagValueTextFieldCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base picks the editor by the value's type, so it may not be a line edit; the cast then
    // gives null and the editor goes back unchanged.
    if (auto* field = qobject_cast<QLineEdit*>(editor))
        field->setPlaceholderText(index.data(MultipleValuesRole).toBool() ? placeholder() : QString());
    return editor;
}
