#pragma once

#include "DQInterfaceConfig/DQInterfaceBridge.h"

#include <QString>

extern const QString DQAppStoreURLKey;  // setting: the product's store page
extern const QString DQWebPortalURLKey; // setting: the product page on the maker's site

// The bridge the application hands the frameworks: their usage events go to the analytics
// client unchanged.
class DQAppInterfaceBridgeImp : public DQInterfaceBridge, public DQInterfaceReport, public DQInterfaceAppInfo {
public:
    DQInterfaceReport* reportInterface() override { return this; }
    DQInterfaceAppInfo* appInfoInterface() override { return this; }
    void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params) override;
    QString getAppMacAppstoreUrl() const;
    QString getWebPortalUrl() const;
};
