#pragma once

#include <QObject>

class QWidget;

// A controller of one view placed by the grid; its view is made on first request.
class DQMyGridCollectionViewItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QWidget* view() = 0;
};
