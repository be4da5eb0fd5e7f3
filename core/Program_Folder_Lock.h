#pragma once

#include <QString>

// One running copy of the program per program folder: the database, its
// backup and compaction, the outbox, the mail intake and the imports of a
// folder are each one process's work. The lock is a file in the folder that
// names the process holding it; one left by a process that has ended
// (killed, the power gone) is taken over.

// Holds Folder for this process until the process ends (or holds another
// folder). False, with the reason said, when another running copy holds it
// or no lock can be made there.
bool Hold_Program_Folder(const QString& Folder);

// The lock file in a program folder.
QString Program_Folder_Lock_File(const QString& Folder);
