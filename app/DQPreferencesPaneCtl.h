#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>

class QWidget;

// What every preferences pane starts with: its identifier, toolbar picture and label, and a
// view built on first use. A pane builds its controls in buildView().
class DQPreferencesPaneCtl {
public:
    virtual ~DQPreferencesPaneCtl();
    DQPreferencesPaneCtl(const DQPreferencesPaneCtl&) = delete;
    DQPreferencesPaneCtl& operator=(const DQPreferencesPaneCtl&) = delete;

    const QString& identifier() const { return m_identifier; }
    QIcon toolbarItemImage() const;
    QString toolbarItemLabel() const;
    // The pane, built on first use.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }

protected:
    // The toolbar picture is a theme icon name; the label is looked up in the string table.
    DQPreferencesPaneCtl(const QString& identifier, const QString& iconName, const QString& label);
    // Builds the pane's controls into its empty view.
    virtual void buildView(QWidget* root) = 0;

private:
    QString m_identifier;
    QString m_iconName;
    QString m_label;
    QPointer<QWidget> m_view;
};
