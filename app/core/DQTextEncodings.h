#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The text encodings offered for re-reading legacy 8-bit tag text, by display name, each with
// its Core Foundation number and the codec name the decoder knows it by.
struct DQTextEncoding {
    quint32 number;
    QString name;
    QString codecName;
};

// kCFStringEncodingUTF8.
constexpr quint32 DQUTF8EncodingNumber = 0x08000100;

// The encodings of the fixed table that this system can decode, by display name; made once.
const QMap<QString, DQTextEncoding>& gEncodingTable();
// The display name of UTF-8 in the table.
const QString& gDefaultEncodingName();

// One submenu of the encoding menu: its title and its names, sorted without regard to case.
struct DQEncodingGroup {
    QString title;
    QStringList names;
};

// The names sorted into the groups "Unicode", "Chinese", "Japanese", "Western" (a name joins
// every group whose word it holds, without regard to case) and "Others" (the rest), in that
// order; an empty group is kept.
QList<DQEncodingGroup> groupEncodingNames(const QStringList& names);
