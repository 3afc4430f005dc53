#pragma once

#include "app/DQPreferencesPaneCtl.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QUrl>

class QTableView;

// The settings key of the address the two mail buttons write to.
extern const QString DQSupportMailAddressKey;

// The "Tags Map" preferences pane: a read-only table of how each tag field is named in each
// tag family, headed by a row of the file extensions of each family. It is its table's model.
class DQTagMapViewCtl : public QAbstractTableModel, public DQPreferencesPaneCtl {
    Q_OBJECT
public:
    explicit DQTagMapViewCtl(QObject* parent = nullptr);
    ~DQTagMapViewCtl() override;

    QTableView* tableView() const { return m_tableView; }
    const QStringList& mapKeys() const { return m_mapKeys; }

    // The column identifiers, in order: "num", "attr", then each family's bit in decimal.
    static const QStringList& columnIdentifiers();
    qsizetype numberOfRowsInTableView() const { return m_mapKeys.size() + 1; }
    QString objectValueForTableColumn(const QString& identifier, qsizetype row) const;

    // Mail to the support address; the address is a setting.
    static QUrl mailURL(const QString& body);
    void requestMoreTags();
    void reportError();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void buildView(QWidget* root) override;

    QStringList m_mapKeys;
    QTableView* m_tableView = nullptr;
};
