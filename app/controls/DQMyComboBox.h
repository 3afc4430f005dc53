#pragma once

#include "app/controls/DQFindHitHighlighter.h"

#include <QComboBox>

#include <optional>

class DQHitLineEdit;

// An editable combo box over one tag key of all selected files, with the value rule and the
// hit highlight of DQMyTextField.
class DQMyComboBox : public QComboBox, public DQFindHitHighlighter {
    Q_OBJECT
public:
    explicit DQMyComboBox(QWidget* parent = nullptr);

    void setStringValue(const std::optional<QString>& value);
    // Sets the placeholder of the text part.
    void setPlaceholderString(const QString& placeholder);
    QString placeholderString() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    QString hitText() const override { return currentText(); }
    void selectHit(qint64 location, qint64 length) override;
    QList<QRect> hitRects(qint64 location, qint64 length) const override;
    QWidget* hitOverlayParent() override { return this; }

private:
    DQHitLineEdit* m_editor;
};
