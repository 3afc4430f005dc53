#pragma once

#include "app/controls/DQFindHitHighlighter.h"

#include <QPlainTextEdit>

#include <optional>

// A multi-line text view over one tag key of all selected files, with the value rule and the
// hit highlight of DQMyTextField.
class DQMyTextView : public QPlainTextEdit, public DQFindHitHighlighter {
    Q_OBJECT
public:
    explicit DQMyTextView(QWidget* parent = nullptr);

    // Shows the text or, for none, the placeholder. Callers that write on textChanged block
    // this view's signals while they fill it.
    void setString(const std::optional<QString>& value);
    void setPlaceholder(const QString& placeholder) { setPlaceholderText(placeholder); }
    QString placeholder() const { return placeholderText(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    QString hitText() const override { return toPlainText(); }
    void selectHit(qint64 location, qint64 length) override;
    // One rectangle per line the range covers, in the viewport's coordinates.
    QList<QRect> hitRects(qint64 location, qint64 length) const override;
    QWidget* hitOverlayParent() override { return viewport(); }
};
