#pragma once

// What the lyric preview tells the editor beneath it; both messages are optional.
class HNPreviewViewCtlDelegate {
public:
    virtual ~HNPreviewViewCtlDelegate() = default;

    // The preview has taken its view away.
    virtual void previewCtlDismissed() {}
    // The user asked to shift every time tag.
    virtual void previewOffsetClicked() {}
};
