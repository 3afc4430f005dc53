#pragma once

#include <QStringList>

class ZORUtils {
public:
    // The default names of the MP4 media kind, offered until the user customises the list;
    // a new list on every call.
    static QStringList getDefaultMediaTypes();
};
