/*
 * Builds a row of checkable tool buttons and leaves it to an exclusive button group to keep at
 * most one checked. A button's id in the group equals its index in the list, so clicks and the
 * checked id serve directly as segment numbers.
 */
#include "DQUIKit/DQSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

DQSegmentedControl::DQSegmentedControl(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_group, &QButtonGroup::idClicked, this, &DQSegmentedControl::segmentSelected);
}

void DQSegmentedControl::setSegmentCount(int count)
{
    count = std::max(0, count);
    // Buttons go from the end, which keeps the remaining ids equal to their indexes; a deleted
    // button leaves its group and layout by itself.
    while (m_segments.size() > count)
        delete m_segments.takeLast();
    while (m_segments.size() < count) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        m_group->addButton(button, int(m_segments.size()));
        layout()->addWidget(button);
        m_segments << button;
    }
}

QToolButton* DQSegmentedControl::segmentButton(int segment) const
{
    return segment >= 0 && segment < m_segments.size() ? m_segments.at(segment) : nullptr;
}

QIcon DQSegmentedControl::imageForSegment(int segment) const
{
    const QToolButton* button = segmentButton(segment);
    return button ? button->icon() : QIcon();
}

void DQSegmentedControl::setImage(const QIcon& image, int segment)
{
    if (QToolButton* button = segmentButton(segment))
        button->setIcon(image);
}

int DQSegmentedControl::selectedSegment() const
{
    return m_group->checkedId();
}

void DQSegmentedControl::setSelectedSegment(int segment)
{
    // The group unchecks the previous button. An index out of range changes nothing, and
    // segmentSelected stays silent because no click took place.
    if (QToolButton* button = segmentButton(segment))
        button->setChecked(true);
}
