#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>

#include <functional>
#include <optional>

// What a save job does with one file, apart from the sheet, the prompts and the report:
// whether the file is written at all, where it goes, what a name already taken in the output
// folder means, and how the write ended. It runs on the job's thread; the two callbacks are
// where it needs the main thread or the user.
class DQSaveFilePolicy {
public:
    // How the current file is written.
    enum SaveOption : qint32 {
        SaveIntoDestination = 0, // the tags go straight into the destination path
        SaveKeepBoth = 1,        // copied to a free name, then the copy is written
        SaveNewFile = 2,         // copied into the output folder, then the copy is written
        SaveReplace = 3,         // a written copy replaces the file of that name in the folder
    };
    // Answers to a name already taken in the output folder.
    enum AlertRet : qint32 { AlertReplace = 1, AlertStop = 0, AlertKeepBoth = -1 };

    enum class Outcome {
        Skipped,  // nothing to write in place
        Lost,     // the file is gone from disk
        Readonly, // the file cannot be written
        Saved,
        Unchanged, // saved in place, but every value was as read, so nothing was written
        Failed,
        Stopped, // the user stopped the job at a name conflict
    };
    struct Result {
        Outcome outcome = Outcome::Skipped;
        // The file's name, and for a failure the reason.
        QString name;
        QString reason;
    };

    struct ConflictAnswer {
        AlertRet answer = AlertStop;
        bool applyToAll = false;
    };
    // Asked with the file's name when the output folder holds a file of that name.
    using ConflictQuestion = std::function<ConflictAnswer(const QString& name)>;

    // Whether a job writes the file: every file into an output folder, in place only one with
    // something to write.
    static bool writes(const ZORAudioFile& file, bool toFolder);
    // Forgets the answer given for all conflicts of the previous job.
    void startJob();
    // outPath: the output folder of a Save As, none to save in place. The file's values are
    // already in the form that is written (DQSavePlan).
    Result saveFile(const ZORAudioFilePtr& file, const std::optional<QString>& outPath, const ConflictQuestion& ask);

private:
    std::optional<SaveOption> optionForConflict(const QString& name, const ConflictQuestion& ask);
    static bool writeCopy(const ZORAudioFilePtr& file, const QString& destination, SaveOption option, bool pending,
                          DQError* error);

    std::optional<ConflictAnswer> m_answerForAll;
};
