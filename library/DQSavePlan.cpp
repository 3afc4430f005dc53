#include "library/DQSavePlan.h"

#include "engine/ZORFileSlices.h"
#include "library/DQSaveFilePolicy.h"

DQSavePlan::DQSavePlan(QList<ZORAudioFilePtr> shown, QString encoding, QString trackNumFmt)
    : m_shown(std::move(shown)),
      m_encoding(std::move(encoding)),
      m_trackNumFmt(std::move(trackNumFmt))
{
}

QString DQSavePlan::renumberedTrack(const QString& current, qsizetype number, const QString& trackNumFmt)
{
    const QStringList parts = current.split(u'/');
    QString track = QString::asprintf(trackNumFmt.toLatin1().constData(), int(number));
    if (parts.size() >= 2)
        track += u'/' + parts.at(1);
    return track;
}

qsizetype DQSavePlan::numberOf(const ZORAudioFile& file)
{
    if (m_numbers.isEmpty()) {
        m_numbers.reserve(m_shown.size());
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_numbers.emplace(m_shown.at(i).get(), i + 1);
    }
    return m_numbers.value(&file, 0);
}

void DQSavePlan::prepare(const QList<ZORAudioFilePtr>& items, bool toFolder)
{
    // The numbers are found here; the slices only read them.
    QList<ZORAudioFilePtr> written;
    QList<qsizetype> numbers;
    for (const ZORAudioFilePtr& file : items) {
        if (!DQSaveFilePolicy::writes(*file, toFolder))
            continue;
        written.append(file);
        numbers.append(file->bTrackNumAuto() ? numberOf(*file) : 0);
    }
    ZORFileSlices::forEach(written, [&](ZORAudioFile& file, qsizetype index) {
        file.convertToEncoding(m_encoding);
        const qsizetype number = numbers.at(index);
        if (number < 1)
            return;
        file.setter(QStringLiteral("track"),
                    renumberedTrack(file.getter(QStringLiteral("track")), number, m_trackNumFmt));
    });
}
