#pragma once
// The steps of the start-up before the main window comes up, each false when
// the program must end (its message is shown already).

#include <QString>

#include "core/Backup.h"

// The folder named on the command line (empty: none) and the empty database
// that comes with the program, copied into a program folder on its first start.
void Set_Named_Program_Folder(const QString& Folder);
void Set_Shipped_Database(const QString& File);

// The user's own data folder, the program folder when no other is given.
QString User_Data_Folder();

// Program_Folder and Database_Path: data2000.mdb in the named folder, else in
// the working folder when it is there, else in the user's data folder. A folder
// used for the first time gets the empty database; one whose database went
// missing asks the user for it.
bool Find_Database();
// The file opens as a database and holds the program's tables.
bool Database_Usable();
// The settings row is loaded; when it cannot be read the help page says what to do.
bool Settings_Loaded();
// The Attachments folder, the backup and the compaction of the database;
// Reads go on beside the backup copy.
void Prepare_Database(const Reads_Beside_Backup& Reads = {});
// The log-in password, when one is set.
bool Log_In();
