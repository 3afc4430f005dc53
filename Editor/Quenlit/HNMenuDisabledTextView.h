#pragma once

#include <QMouseEvent>
#include <QTextEdit>

// A text view without a context menu: right clicks do nothing.
class HNMenuDisabledTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit HNMenuDisabledTextView(QWidget* parent = nullptr)
        : QTextEdit(parent)
    {
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton)
            event->accept();
        else
            QTextEdit::mousePressEvent(event);
    }
};
