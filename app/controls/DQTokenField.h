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
// drawn as rounded chips, every other token as plain text. An editable field edits like a line
// of text whose tokens are single characters: its caret stands between any two tokens, typed
// text and inserted tokens go in at the caret (a "," or Return ends a typed token), Backspace
// and Delete remove the token beside it, Left, Right, Home and End move it over the tokens and a
// click between tokens puts it there. A read-only field is a palette whose tokens are clicked or
// dragged into another field. A click on a chip opens its menu, which the owner fills. Indexes
// count the text being typed as the token at the caret. Main thread only.
class DQTokenField : public QFrame {
    Q_OBJECT
public:
    using Styler = std::function<bool(const QString& token)>;
    // Fills the menu of a token; a menu left empty is not shown.
    using MenuFiller = std::function<void(const QString& token, QMenu* menu)>;

    explicit DQTokenField(QWidget* parent = nullptr);

    // The tokens joined by ",", the text being typed as the token at the caret.
    QString text() const;
    // Shows the pattern with the caret after its last token; announces nothing.
    void setText(const QString& pattern);
    QStringList tokens() const;
    // How many tokens stand before the caret, which stands before the text being typed.
    qsizetype caretIndex() const;
    // The hint the field shows while it holds no token.
    void setPlaceholderText(const QString& text);

    void setStyler(Styler styler);
    void setMenuFiller(MenuFiller filler) { m_menuFiller = std::move(filler); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // Inserts before the token at index (-1: at the caret; past the end: at the end) and
    // announces it. Tokens inserted at or before the caret go in before it.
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
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool editorKeyPressed(const QKeyEvent& key);
    void moveCaret(qsizetype caret);
    void removeAt(qsizetype index);
    void announceUserChange();
    void placeEditor();
    void fitEditor();
    void rebuildChips();
    void applyChipStyle(QAbstractButton* chip, const QString& token) const;
    void chipClicked(QAbstractButton* chip);
    void startDrag(QAbstractButton* chip);
    void editorEdited(const QString& text);
    // Makes the text being typed the token at the caret, which then stands after it.
    void commitEditor();

    // The tokens but the text being typed, which stands at the caret.
    QStringList m_tokens;
    qsizetype m_caret = 0;
    QString m_placeholder;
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
