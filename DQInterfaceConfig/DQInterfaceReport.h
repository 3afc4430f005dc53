#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Receives the usage events of the frameworks. Parameters are absent (nullopt) when the
// sender gave none, which is not the same as an empty dictionary.
class DQInterfaceReport {
public:
    virtual ~DQInterfaceReport() = default;
    virtual void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params) = 0;
};
