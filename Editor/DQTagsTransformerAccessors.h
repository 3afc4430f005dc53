#pragma once

// One named accessor pair of a transformer: reading is getter() with the key of the same name,
// writing is setter() with it.
#define DQ_DECLARE_TRANSFORMER_ACCESSOR(name, setterName)                                \
    std::optional<QString> name() const { return getter(QStringLiteral(#name)); }         \
    void setterName(const std::optional<QString>& value) { setter(QStringLiteral(#name), value); }
