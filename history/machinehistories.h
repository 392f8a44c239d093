#pragma once

#include <string>
#include <string_view>
#include <vector>

// A folder shared by several machines through a sync tool (Syncthing,
// Nextcloud, a git repository) or a network share. Each machine appends to
// its own history there, "taktomat-verlauf-RECHNER.csv", and no file in the
// folder is ever written by two machines, so no sync tool ever has to choose
// between two versions of one file.

// The machine's part of the name: the host name up to its first dot, each
// byte outside [A-Za-z0-9_-] as "-"; "Rechner" where nothing is left.
std::string machineNameOf(std::string_view hostName);

// Whether `machine` may name a machine's history: [A-Za-z0-9_-], 1 to 64
// bytes, and not a sync tool's word for a conflict ("conflict", "Konflikt").
bool isMachineName(std::string_view machine);

// "taktomat-verlauf-Laptop.csv"
std::string machineHistoryName(std::string_view machine);

struct MachineHistory {
    std::string machine;
    std::string path;
};

struct SharedHistories {
    // Every machine's history, by machine name (byte order).
    std::vector<MachineHistory> machines;
    // Other names beginning with "taktomat-verlauf": a sync tool's conflict
    // copies ("….sync-conflict-….csv", "… (conflicted copy …)"), temporary
    // files, backups. Never read: a copy would count its runs twice. Sorted.
    std::vector<std::string> notRead;
};

// The histories in `folder`. TaktomatError when the folder cannot be read.
SharedHistories sharedHistories(const std::string &folder);
