/*
 * Decides for one file at a time whether a save job writes it and how, and reports the end as an
 * Outcome. saveFile() passes the file through its checks, picks the destination, asks through
 * optionForConflict() when the name is taken, then writes with saveNew() or through writeCopy().
 * The state shared between files is the answer meant for later conflicts too, so startJob()
 * belongs before the first file of a job.
 */
#include "library/DQSaveFilePolicy.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

void DQSaveFilePolicy::startJob()
{
    m_answerForAll.reset();
}

bool DQSaveFilePolicy::writes(const ZORAudioFile& file, bool toFolder)
{
    return toFolder || file.isDirty() || file.encodingChanged();
}

DQSaveFilePolicy::Result DQSaveFilePolicy::saveFile(const ZORAudioFilePtr& file, const std::optional<QString>& outPath,
                                                   const ConflictQuestion& ask)
{
    const QString sourcePath = file->filePath();
    const QFileInfo source(sourcePath);
    Result result{Outcome::Skipped, source.fileName(), QString()};
    // Returns before the disk is queried, so a file with nothing to save in place counts as
    // Skipped even if it is gone or read-only.
    if (!writes(*file, outPath.has_value()))
        return result;
    // Has to come before the writable check: isWritable() is also false for a missing file, which
    // would then be reported as Readonly.
    if (!source.exists()) {
        result.outcome = Outcome::Lost;
        return result;
    }
    if (!source.isWritable()) {
        result.outcome = Outcome::Readonly;
        return result;
    }

    QString destination = sourcePath;
    SaveOption saveOption = SaveIntoDestination;
    if (outPath) {
        destination = QDir(*outPath).filePath(result.name);
        // A free name needs no question; an empty option means the user stopped.
        const std::optional<SaveOption> option =
            QFileInfo::exists(destination) ? optionForConflict(result.name, ask) : SaveNewFile;
        if (!option) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        saveOption = *option;
    }

    // Read before the write, so the result is judged by the state the file came in with.
    const bool pending = file->isDirty() || file->encodingChanged();
    DQError error;
    const bool saved = saveOption == SaveIntoDestination ? file->saveNew(destination, &error)
                                                         : writeCopy(file, destination, saveOption, pending, &error);
    if (saved) {
        const bool wroteNothing = saveOption == SaveIntoDestination && file->savedWithoutWriting();
        result.outcome = wroteNothing ? Outcome::Unchanged : Outcome::Saved;
        // Unchanged counts as saved too. With the mark gone, a later DQSavePlan::prepare() leaves
        // the track number alone.
        file->setBTrackNumAuto(false);
    } else if (pending || !error.description.isEmpty()) {
        result.outcome = Outcome::Failed;
        result.reason = error.description;
    }
    return result;
}

std::optional<DQSaveFilePolicy::SaveOption> DQSaveFilePolicy::optionForConflict(const QString& name,
                                                                               const ConflictQuestion& ask)
{
    const ConflictAnswer answer = m_answerForAll ? *m_answerForAll : ask(name);
    // A stop is remembered like the other answers. After Keep Both for all, the next conflict
    // returns SaveKeepBoth without calling ask.
    if (answer.applyToAll)
        m_answerForAll = answer;
    switch (answer.answer) {
    case AlertReplace:
        qCDebug(DQLog) << "Replace";
        return SaveReplace;
    case AlertKeepBoth:
        qCDebug(DQLog) << "Keep both files";
        return SaveKeepBoth;
    case AlertStop:
        break;
    }
    qCDebug(DQLog) << "stop";
    return std::nullopt;
}

bool DQSaveFilePolicy::writeCopy(const ZORAudioFilePtr& file, const QString& destination, SaveOption option,
                                 bool pending, DQError* error)
{
    const QString sourcePath = file->filePath();
    const QString target = GlobalFun::makeSureFullPathIdentical(destination, QFileInfo(sourcePath).suffix());
    // QFile::copy() refuses to overwrite, so the target has to be a name that is still free.
    if (!QFile::copy(sourcePath, target)) {
        qCDebug(DQLog) << "Copy audio file to new path failed...";
        error->description = QStringLiteral("the copy could not be made in the output folder");
        return false;
    }
    // A file without changes is saved once its copy is complete.
    bool saved = file->saveCopy(target, error) || (!pending && error->description.isEmpty());
    if (option == SaveReplace) {
        // The existing file gives way only to a complete copy of this one.
        if (saved && std::rename(QFile::encodeName(target).constData(), QFile::encodeName(destination).constData()) != 0) {
            // The reason text makes saveFile() report Failed even for a file that had no changes
            // of its own.
            saved = false;
            error->description = QStringLiteral("the copy could not replace the file of that name");
        }
        // A successful rename has already taken this name away; what is still here is the copy
        // left by a failed write or rename.
        if (QFileInfo::exists(target))
            QFile::remove(target);
    }
    return saved;
}
