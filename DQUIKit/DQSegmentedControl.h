#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// A row of segments of which one at most is selected, each showing an image.
class DQSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit DQSegmentedControl(QWidget* parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    QIcon imageForSegment(int segment) const;
    void setImage(const QIcon& image, int segment);
    // -1 when no segment is selected.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QToolButton* segmentButton(int segment) const;

signals:
    void segmentSelected(int segment);

private:
    QList<QToolButton*> m_segments;
    QButtonGroup* m_group = nullptr;
};
