#include "core/Data_Access.h"

#include "core/Database_Upgrade.h"
#include "core/GlobalVariables.h"

Database Open_Database()
{
    Database db(GlobalVariables::Database_Path);
    Upgrade_Database_Once(db);
    return db;
}
