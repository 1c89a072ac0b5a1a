#pragma once

// How a write of one of the program's files turned out: the one answer of every writer (the
// portfolio, the history files, the alarm log, the settings), so that a caller tells the user
// the same way whichever file it wrote. Nothing was written unless it says Ecrite; the old file
// is then kept as it was. It cannot be dropped unread: a failed write nobody shows is work the
// user believes saved.

#include "platform/TextFile.h"

#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Ecriture {
    enum class Issue {
        Ecrite,           // the file holds exactly what was written
        ModifieeAilleurs, // it holds what may not be replaced unasked, as SurDisque tells
        LectureSeule,     // a file this user may not (or no one should) write
        Echec,            // anything else that stopped the write
    };
    Issue Quoi = Issue::Echec;
    // Why nothing was written, in French, when the writer knows it (LectureSeule, Echec).
    std::string Raison;
    // ModifieeAilleurs: what the file held when the write looked at it.
    FileFingerprint SurDisque;

    bool Ecrite() const { return Quoi == Issue::Ecrite; }

    static Ecriture Faite() { return {Issue::Ecrite, {}, {}}; }
    static Ecriture Echouee(std::string raison = {}) {
        return {Issue::Echec, std::move(raison), {}};
    }
    static Ecriture Protegee(std::string raison) {
        return {Issue::LectureSeule, std::move(raison), {}};
    }
    static Ecriture Changee(const FileFingerprint& surDisque) {
        return {Issue::ModifieeAilleurs, {}, surDisque};
    }
};

} // namespace platform
