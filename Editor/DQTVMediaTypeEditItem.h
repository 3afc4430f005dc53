#pragma once

#include "Editor/DQTVCodePopUpEditItem.h"

// The MP4 media kind (tvMediaType) by the built-in kind names.
class DQTVMediaTypeEditItem : public DQTVCodePopUpEditItem {
    Q_OBJECT
public:
    using DQTVCodePopUpEditItem::DQTVCodePopUpEditItem;

    int getIndexWithMediaType(int code) const { return indexOfCode(code); }

protected:
    QList<Entry> entries() const override;
};
