#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>
#include <QStringList>

// The rename tool's vocabulary and the rule that turns a token pattern and one audio file into
// a new file name. Headless and usable on any thread; it only reads the file.
class DQRenameNameBuilder {
public:
    enum RenameType : qint32 {
        FileNameType = 0,
        TrackNumberType = 2,
        DiscNumberType = 3,
        DateCreatedType = 19,
        DateModifiedType = 20,
        LiteralType = 99,
    };

    DQRenameNameBuilder() = delete;

    // The 21 localized token titles, by type.
    static const QStringList& titles();
    static QString title(qint32 type) { return titles().value(type); }
    // The type of the first title equal to the text, LiteralType for any other text.
    static qint32 getRenameTypeByStr(const QString& token);
    static bool isTagTokenField(const QString& token) { return getRenameTypeByStr(token) != LiteralType; }

    // The printf format of a number style: "x" "%d", "0x" "%02d", "00x" "%03d", else "%d".
    static QString getTrackNumFmt(const QString& style);
    static const QStringList& numberStyles();
    static const QStringList& dateStyles();

    // The new name with the file's extension, "" when no token adds anything, and "" too when
    // the pattern takes tags and none of them gives text (the file then keeps its name). Tag
    // values are taken re-decoded in the chosen text encoding; the file itself is left as it is.
    static QString getDestNameWithTokenString(const QString& pattern, const ZORAudioFile& file, const QString& trackNumFmt);
};
