#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <taglib/tstring.h>

namespace containertest {

// Opens the file with the TagLib class of its container and hands it over, to set up or to
// look at its tags; the callee saves when it changed something.
template <class File, class Use>
void withTagLibFile(const QString& path, Use use)
{
    File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    use(file);
}

inline QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

} // namespace containertest
