/*
 * Checks how the edit controls tell "several different values" from "no text". A missing optional
 * shows the placeholder over empty text, while a given string, even an empty one, clears the
 * placeholder.
 */
#include "app/DQMyComboBox.h"
#include "app/DQMyTextField.h"
#include "app/DQMyTextView.h"
#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

const QString placeholder = DQLocalizedString(QStringLiteral("<Multiple Values>"));

TEST(MultipleValueControlsTest, TextFieldShowsThePlaceholderForNoValue)
{
    DQMyTextField field;
    // Counts edits as the field reports them. Values set from code must not look like typing, so
    // the count stays at 0.
    QSignalSpy edits(&field, &DQMyTextField::textEdited);
    field.setStringValue(std::nullopt);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(field.placeholderText(), placeholder);
    // A null QString is still a value here, unlike nullopt, so the field is simply empty.
    field.setStringValue(QString());
    EXPECT_TRUE(field.placeholderText().isEmpty());
    field.setStringValue(QStringLiteral("Song"));
    EXPECT_EQ(field.text(), "Song");
    EXPECT_TRUE(field.placeholderText().isEmpty());
    EXPECT_EQ(edits.count(), 0);
}

TEST(MultipleValueControlsTest, ComboBoxAndTextViewFollowTheSameRule)
{
    DQMyComboBox combo;
    combo.addItems({"Rock", "Pop"});
    // The combo box accepts text outside its list too, as Jazz shows further down.
    combo.setStringValue(std::nullopt);
    EXPECT_TRUE(combo.currentText().isEmpty());
    EXPECT_EQ(combo.placeholderString(), placeholder);
    combo.setStringValue(QStringLiteral("Jazz"));
    EXPECT_EQ(combo.currentText(), "Jazz");
    EXPECT_TRUE(combo.placeholderString().isEmpty());

    DQMyTextView view;
    view.setString(std::nullopt);
    EXPECT_TRUE(view.toPlainText().isEmpty());
    EXPECT_EQ(view.placeholderText(), placeholder);
    view.setString(QStringLiteral("line one\nline two"));
    EXPECT_EQ(view.toPlainText(), "line one\nline two");
    EXPECT_TRUE(view.placeholderText().isEmpty());
}

} // namespace
