#pragma once

#include "app/controls/DQFindHitHighlighter.h"
#include "app/controls/DQHitLineEdit.h"

#include <optional>

// A single-line field over one tag key of all selected files; the owner puts the key in the
// objectName. No value means the files differ: the field is then empty with the
// "<Multiple Values>" placeholder. A find-and-replace hit on its key is highlighted.
class DQMyTextField : public DQHitLineEdit, public DQFindHitHighlighter {
    Q_OBJECT
public:
    explicit DQMyTextField(QWidget* parent = nullptr);

    // Shows the text (clearing the placeholder), or the placeholder for none. Emits no
    // textEdited, so showing a value never writes it.
    void setStringValue(const std::optional<QString>& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    QString hitText() const override { return text(); }
    void selectHit(qint64 location, qint64 length) override;
    QList<QRect> hitRects(qint64 location, qint64 length) const override;
    QWidget* hitOverlayParent() override { return this; }
};
