#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

namespace platform {

// The settings store: a stored domain kept in a typed JSON file, over a registration
// domain that lives in memory only. A stored value always wins over a registered one.
// Every value keeps its type across a restart: bools, integers, doubles, strings,
// string lists, lists, dictionaries and byte arrays.
class UserDefaults {
public:
    // The process's store, at $XDG_CONFIG_HOME/Orrelby/defaults.json.
    static UserDefaults& standard();
    static QString standardStorePath();

    // A store over the given file, read at once.
    explicit UserDefaults(QString filePath);

    QVariant objectForKey(const QString& key) const; // invalid when neither domain has the key
    bool hasStoredValue(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;          // null when the value is not a string
    QStringList stringArrayForKey(const QString& key) const; // empty when the value is not a list of strings
    QVariantMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;

    // Each setter writes the store out; a failed write is reported by lastError().
    void setObject(const QString& key, const QVariant& value); // an invalid value removes the key
    void setBool(const QString& key, bool value) { setObject(key, value); }
    void setInteger(const QString& key, qint64 value) { setObject(key, value); }
    void setDouble(const QString& key, double value) { setObject(key, value); }
    void setString(const QString& key, const QString& value) { setObject(key, value); }
    void removeObject(const QString& key);

    void registerDefaults(const QVariantMap& defaults);

    bool synchronize();
    QString filePath() const { return m_filePath; }
    QString lastError() const;

private:
    void load();
    bool writeLocked();

    QString m_filePath;
    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_registered;
    QString m_lastError;
};

} // namespace platform
