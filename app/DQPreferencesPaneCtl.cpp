/*
 * Holds a pane's fixed data and creates its widget on the first call of view().
 */
#include "app/DQPreferencesPaneCtl.h"

#include "app/controls/DQThemeIcon.h"
#include "platform/core/DQLocalizedString.h"

#include <QWidget>

DQPreferencesPaneCtl::DQPreferencesPaneCtl(const QString& identifier, const QString& iconName, const QString& label)
    : m_identifier(identifier)
    , m_iconName(iconName)
    , m_label(label)
{
}

DQPreferencesPaneCtl::~DQPreferencesPaneCtl() = default;

QIcon DQPreferencesPaneCtl::toolbarItemImage() const
{
    return DQThemeIcon(m_iconName);
}

QString DQPreferencesPaneCtl::toolbarItemLabel() const
{
    return DQLocalizedString(m_label);
}

QWidget* DQPreferencesPaneCtl::view()
{
    if (!m_view) {
        // It has no parent and the destructor does not delete it; if its owner does, the QPointer
        // turns null and view() builds another.
        m_view = new QWidget;
        buildView(m_view);
    }
    return m_view;
}
