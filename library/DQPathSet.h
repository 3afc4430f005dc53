#pragma once

#include <QSet>
#include <QString>

// A set of file paths that keeps each path's hash, so that growing it never reads the paths
// again: a library of many thousands of long paths would otherwise stall the thread that adds
// the one path past each doubling. Copies share their contents until one of them changes.
class DQPathSet {
public:
    bool contains(const QString& path) const { return m_paths.contains(Hashed(path)); }
    void insert(const QString& path) { m_paths.insert(Hashed(path)); }
    // Whether the path was in the set.
    bool remove(const QString& path) { return m_paths.remove(Hashed(path)); }
    void clear() { m_paths.clear(); }
    bool isEmpty() const { return m_paths.isEmpty(); }
    qsizetype size() const { return m_paths.size(); }
    // Makes room for that many paths at once, when there is less.
    void reserve(qsizetype paths)
    {
        if (m_paths.capacity() < paths)
            m_paths.reserve(paths);
    }

private:
    struct Hashed {
        explicit Hashed(const QString& text)
            : path(text)
            , hash(qHash(text, QHashSeed::globalSeed()))
        {
        }
        bool operator==(const Hashed& other) const { return hash == other.hash && path == other.path; }
        friend size_t qHash(const Hashed& key, size_t) { return key.hash; }

        QString path;
        size_t hash;
    };

    QSet<Hashed> m_paths;
};
