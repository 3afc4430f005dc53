#pragma once

#include "DQUIKit/MyStyledView.h"

#include <QMouseEvent>

// The preview's background: it takes every click, so none reaches the editor beneath.
class HNPreviewBgView : public MyStyledView {
    Q_OBJECT
public:
    using MyStyledView::MyStyledView;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};
