#pragma once

#include <QLabel>

// A one-line label that may grow narrower than its text: it then draws the text cut with "…"
// and shows the whole text as its tip. text() always answers the whole text.
class DQElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    bool isElided() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
