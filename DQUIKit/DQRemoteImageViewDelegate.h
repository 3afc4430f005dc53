#pragma once

struct DQError;
class DQImageRequest;
class DQRemoteImageView;

// Load notices of a remote image view; every message is optional.
class DQRemoteImageViewDelegate {
public:
    virtual ~DQRemoteImageViewDelegate() = default;

    virtual void imageViewDidStartLoad(DQRemoteImageView*) {}
    // error is null when the load was cancelled.
    virtual void imageViewDidFailLoadWithError(DQRemoteImageView*, const DQError*) {}
    virtual void imageViewWillSendARequest(DQRemoteImageView*, DQImageRequest*) {}
};
