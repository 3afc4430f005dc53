#pragma once

#include <QLabel>

// A label that never takes mouse clicks: they go to what lies beneath it.
class HNNoResponseTextFiled : public QLabel {
    Q_OBJECT
public:
    explicit HNNoResponseTextFiled(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
