#pragma once

#include <QWidget>

class QLineEdit;
class SWTimeEditViewDelegate;

// Edits a duration as hours, minutes and seconds in three fields with colons between
// them. Fields are not limited: 75 typed as minutes count as 4500 seconds.
class SWTimeEditView : public QWidget {
    Q_OBJECT
public:
    explicit SWTimeEditView(QWidget* parent = nullptr);
    ~SWTimeEditView() override;

    void flushWithSeconds(double seconds);
    double secondsValue() const;
    void setEditable(bool editable);

    SWTimeEditViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate must outlive the view or be reset first.
    void setDelegate(SWTimeEditViewDelegate* delegate) { m_delegate = delegate; }

    QLineEdit* lblHour() const { return m_lblHour; }
    QLineEdit* lblMinite() const { return m_lblMinite; }
    QLineEdit* lblSecond() const { return m_lblSecond; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeField();
    void beginEditing();
    // False when the delegate rejected the value; the old value is back then.
    bool shouldEndEditing(QLineEdit* field);
    void endEditing();
    QList<QLineEdit*> fields() const { return {m_lblHour, m_lblMinite, m_lblSecond}; }

    QLineEdit* m_lblHour = nullptr;
    QLineEdit* m_lblMinite = nullptr;
    QLineEdit* m_lblSecond = nullptr;
    bool m_bTextChanged = false;
    double m_lastEnterValue = 0;
    SWTimeEditViewDelegate* m_delegate = nullptr;
    // While a rejected field takes the focus back, the others' focus changes are not edits.
    QLineEdit* m_refocusing = nullptr;
};
