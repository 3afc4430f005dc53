#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QMenu;

// A field of tokens whose text is the tokens joined by ",": tokens the styler calls titles are
// drawn as rounded chips, every other token as plain text. An editable field takes typed tokens
// (a "," or Return ends one), dropped tokens and Backspace; a read-only one is a palette whose
// tokens are clicked or dragged into another field. A click on a chip opens its menu, which the
// owner fills. Main thread only.
class DQTokenField : public QFrame {
    Q_OBJECT
public:
    using Styler = std::function<bool(const QString& token)>;
    // Fills the menu of a token; a menu left empty is not shown.
    using MenuFiller = std::function<void(const QString& token, QMenu* menu)>;

    explicit DQTokenField(QWidget* parent = nullptr);

    // The tokens joined by ",", the text being typed as the last one.
    QString stringValue() const;
    // Shows the pattern; announces nothing.
    void setStringValue(const QString& pattern);
    QStringList tokens() const;

    void setStyler(Styler styler);
    void setMenuFiller(MenuFiller filler) { m_menuFiller = std::move(filler); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // Inserts before the token at index (-1 or past the end: at the end) and announces it.
    void insertTokens(const QStringList& tokens, qsizetype index = -1);
    void removeTokenAt(qsizetype index);
    // The token's menu as a click shows it (with Remove in an editable field); null when empty.
    QMenu* menuForToken(qsizetype index);

    QLineEdit* editor() const { return m_editor; }
    QList<QAbstractButton*> tokenButtons() const { return m_chips; }
    // The index before which a drop at pos inserts.
    qsizetype insertionIndexAt(const QPoint& pos) const;

    static const char* const TokenMimeType;

signals:
    // The user starts changing the tokens.
    void textDidBeginEditing();
    // The user changed the tokens or the text being typed.
    void textDidChange();
    // A token of a read-only field was clicked.
    void tokenClicked(const QString& token);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildChips();
    void applyChipStyle(QAbstractButton* chip, const QString& token) const;
    void chipClicked(QAbstractButton* chip);
    void startDrag(QAbstractButton* chip);
    void editorEdited(const QString& text);
    void commitEditor();

    QStringList m_tokens;
    QList<QAbstractButton*> m_chips;
    QLineEdit* m_editor = nullptr;
    Styler m_styler;
    MenuFiller m_menuFiller;
    bool m_editable = true;
    bool m_editing = false;
    QPoint m_pressPos;
    QAbstractButton* m_pressed = nullptr;
    QMenu* m_menu = nullptr;
};
