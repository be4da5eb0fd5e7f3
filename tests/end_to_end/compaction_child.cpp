// The start-up's backup and compaction alone in a process of its own, for the
// test that kills it: compaction_child PROGRAM_FOLDER backs up and (when due)
// compacts the database of that folder, and says its message boxes on stderr.

#include <QCoreApplication>

#include "core/Backup.h"
#include "tests/end_to_end/Child_Program.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int& said = Start_Child_Program(app);
    Backup_And_Compact_Database();
    return said == 0 ? 0 : 1;
}
