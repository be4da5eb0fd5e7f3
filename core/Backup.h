#pragma once

#include <functional>

// Reads of the database that go on beside the backup copy, as they only
// read: start runs when the copy begins (no connection of this thread open),
// finish once the copy is whole and before anything is written, and waits
// until those reads have ended.
struct Reads_Beside_Backup {
    std::function<void()> start;
    std::function<void()> finish;
};

// Copies the database to the backup place, stamps Backup_Date, counts the
// start and on every sixth start compacts the database. A compaction file
// left by a compaction that did not end (the program killed during it) is
// removed and the compaction done again at this start.
void Backup_And_Compact_Database(const Reads_Beside_Backup& Reads = {});

// The note shown while the database is compacted.
inline constexpr const char* Compaction_Note_Text = "Compacting the database, please wait...";
