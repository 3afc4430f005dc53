/*
 * Keeps settings in memory and mirrors them to a JSON file. Reads look first at the stored values
 * and then at the registered defaults, which live in memory only; the typed getters convert what
 * objectForKey() finds. Setting or removing a stored value rewrites the whole file through
 * encode(), and load() reads it back through decode() when the store is constructed. After that,
 * one mutex guards both maps and the last error, and writeLocked() counts on its caller holding
 * it.
 */
#include "platform/core/UserDefaults.h"
#include "platform/core/DQLog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// Each value is stored as {"type": ..., "value": ...} so its type survives JSON.
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
constexpr int kFormatVersion = 1;

QJsonValue encode(const QVariant& value);

QJsonObject tagged(const char* type, const QJsonValue& value)
{
    return QJsonObject{{kType, QString::fromLatin1(type)}, {kValue, value}};
}

// Lists and maps encode their items recursively, so each nested value carries its own type tag.
// The integer types share one tag and come back as 64-bit: an int 5 is stored as {"type": "int",
// "value": "5"} and read as a qint64. A float likewise comes back as a double.
QJsonValue encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // As text, so 64-bit values stay exact.
        return tagged("int", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return tagged("double", value.toDouble());
    case QMetaType::QString:
        return tagged("string", value.toString());
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged("date", value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QStringList: {
        QJsonArray list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return tagged("stringList", list);
    }
    case QMetaType::QVariantList: {
        QJsonArray list;
        for (const QVariant& v : value.toList())
            list.append(encode(v));
        return tagged("list", list);
    }
    case QMetaType::QVariantMap: {
        QJsonObject map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), encode(it.value()));
        return tagged("map", map);
    }
    default:
        qCDebug(DQLog) << "UserDefaults: a value of type" << value.typeName() << "cannot be stored";
        // Undefined tells writeLocked() to leave the key out; inserted into a map, it drops that
        // entry.
        return QJsonValue::Undefined;
    }
}

// The reverse of encode(). An unknown or missing type tag answers an invalid QVariant, which
// load() does not take into the store.
QVariant decode(const QJsonValue& json)
{
    const QJsonObject obj = json.toObject();
    const QString type = obj.value(kType).toString();
    const QJsonValue v = obj.value(kValue);
    if (type == QLatin1String("bool"))
        return v.toBool();
    if (type == QLatin1String("int"))
        return v.toString().toLongLong();
    if (type == QLatin1String("double"))
        return v.toDouble();
    if (type == QLatin1String("string"))
        return v.toString();
    if (type == QLatin1String("data"))
        return QByteArray::fromBase64(v.toString().toLatin1());
    if (type == QLatin1String("date"))
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (type == QLatin1String("stringList")) {
        QStringList list;
        for (const QJsonValue& s : v.toArray())
            list.append(s.toString());
        return list;
    }
    if (type == QLatin1String("list")) {
        QVariantList list;
        for (const QJsonValue& item : v.toArray())
            list.append(decode(item));
        return list;
    }
    if (type == QLatin1String("map")) {
        QVariantMap map;
        const QJsonObject source = v.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    return {};
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults store(standardStorePath());
    return store;
}

QString UserDefaults::standardStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Orrelby/defaults.json");
}

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    // Needs no lock, as no other thread can know the object yet.
    load();
}

void UserDefaults::load()
{
    QFile file(m_filePath);
    // No file yet, as on a first start, is not an error: the store begins empty.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString());
        qCDebug(DQLog) << "UserDefaults:" << m_lastError;
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    const QJsonObject root = doc.object();
    // JSON that parses can still have the wrong shape, so both the root and its "values" must be
    // objects. "[]" parses without error but counts as damaged.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !root.value(QStringLiteral("values")).isObject()) {
        // Keep the damaged file for the user and start from an empty store.
        const QString aside = m_filePath + QStringLiteral(".corrupt-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        QFile::rename(m_filePath, aside);
        m_lastError = QStringLiteral("the settings file %1 was damaged and was set aside as %2").arg(m_filePath, aside);
        qCDebug(DQLog) << "UserDefaults:" << m_lastError;
        return;
    }
    const QJsonObject values = root.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant v = decode(it.value());
        if (v.isValid())
            m_stored.insert(it.key(), v);
    }
}

// A key found in neither map answers an invalid QVariant, which the typed getters turn into false,
// 0 or an empty value.
QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_stored.constFind(key);
    if (it != m_stored.constEnd())
        return *it;
    return m_registered.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_stored.contains(key);
}

// Strings get their own reading, so that a value kept as text works as a switch: " YES " and "2"
// are true, while "0", "no" and other words that are not numbers are false.
bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

// Doubles and numeric strings are cut toward zero, so 2.9 and "2.9" both give 2 and -2.9 gives -2;
// QVariant's own conversion of a double would round. Text that is no number gives 0.
qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return static_cast<qint64>(v.toString().trimmed().toDouble());
    return v.toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

// Numbers and booleans are answered as text, but a list, map, date or byte array gives an empty
// string rather than a conversion.
QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toString();
    default:
        return {};
    }
}

// A general list is accepted only when all its items are strings; a single item of another type
// makes the whole answer empty, not just shorter.
QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return {};
        out.append(item.toString());
    }
    return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// Takes byte arrays only: a stored string gives an empty result instead of its bytes.
QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray{};
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        // Handed over before the lock is taken, since removeObject() takes the same lock itself.
        removeObject(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_stored.insert(key, value);
    // The value is already in memory, so when the write fails it can still be read, and the next
    // successful write includes it.
    writeLocked();
}

void UserDefaults::removeObject(const QString& key)
{
    std::lock_guard lock(m_mutex);
    // Writes only if the key was stored. Afterwards a registered default for the key, if there is
    // one, shows through again.
    if (m_stored.remove(key))
        writeLocked();
}

// Merges into the earlier defaults, the newer value winning for a key given twice. Nothing is
// written, so the defaults must be registered again in each run.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

// Writes even when nothing has changed, which also retries an earlier failed write; on false,
// lastError() holds the reason.
bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    return writeLocked();
}

// The text stays after a later write succeeds, so it does not tell whether the latest write
// worked; the answer of synchronize() does.
QString UserDefaults::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

// The caller must hold m_mutex. The file is built anew from m_stored alone, so registered defaults
// never reach it.
bool UserDefaults::writeLocked()
{
    QJsonObject values;
    for (auto it = m_stored.begin(); it != m_stored.end(); ++it) {
        const QJsonValue v = encode(it.value());
        // A value that cannot be encoded stays readable in memory for this run but is absent from
        // the file, and so from the next run.
        if (!v.isUndefined())
            values.insert(it.key(), v);
    }
    const QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("values"), values}};

    // QSaveFile does not create missing folders, so the folder has to exist before open().
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    // The data goes to a temporary file that replaces the real one only in commit(), so a failure
    // at any of the three steps leaves the previous settings file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        m_lastError = QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString());
        qCDebug(DQLog) << "UserDefaults:" << m_lastError;
        return false;
    }
    return true;
}

} // namespace platform
