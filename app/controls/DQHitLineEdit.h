#pragma once

#include <QLineEdit>
#include <QRect>

// A line edit that can tell where its selected text is drawn.
class DQHitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // The rectangle of the selected text in the edit's coordinates, as currently scrolled.
    QRect selectionRect() const;
};
