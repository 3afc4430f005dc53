#pragma once

#include "app/DQPreferencesPaneCtl.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;

// The "Custom Lists" preferences pane: the genre, mood and media-kind suggestions of the tag
// panels, edited one entry per line. The list shown is stored before the pop-up shows another
// one, so switching lists never loses an edit.
class DQCustomListViewCtl : public QObject, public DQPreferencesPaneCtl {
    Q_OBJECT
public:
    // The pop-up's items, in order.
    enum ListKind { Genres = 0, Moods = 1, MediaKinds = 2 };

    explicit DQCustomListViewCtl(QObject* parent = nullptr);
    ~DQCustomListViewCtl() override;

    // Shows the list the pop-up names, as the manager holds it.
    void awakeFromNib();
    // The pop-up chose a list: the one shown is stored first, then the chosen one replaces it.
    void pbtnClicked();
    bool commitEditing();

    // Every line exactly as typed, empty lines and surrounding spaces included.
    static QStringList splitItems(const QString& text);
    // Stores the list of that kind when it differs and tells the tag panels; true when it did.
    static bool storeList(int kind, const QStringList& items);

    QComboBox* pbtnType() const { return m_pbtnType; }
    QPlainTextEdit* itemsTextView() const { return m_itemsTextView; }

private:
    void buildView(QWidget* root) override;
    void showList(int kind);
    void storeShownList();

    QComboBox* m_pbtnType = nullptr;
    // The list the text holds; the pop-up already names the next one when it tells of a pick.
    int m_shownKind = Genres;
    QPlainTextEdit* m_itemsTextView = nullptr;
};
