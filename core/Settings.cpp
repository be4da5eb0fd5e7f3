/*
 * Holds the program settings as one process-wide Program_Settings reached through Loaded, read
 * through Current_Settings and changed only by swapping in a whole new copy. Load_Settings reads
 * the first Settings row field by field into a fresh struct and hands it to Replace_Settings,
 * which stores it and then emits Settings_Changed on the single notifier. A missing row, a missing
 * field or a null flag aborts the load by throwing, which Load_Settings turns into a message and
 * false.
 */
#include "core/Settings.h"

#include <QSqlRecord>
#include <stdexcept>

#include "core/Data_Access.h"
#include "core/Process_State.h"
#include "core/Shared_Routines.h"
#include "platform/Dialogs.h"

namespace {

// Throws when the row has no column of that name, so a table missing a field fails the whole load.
QVariant Field(const QSqlRecord& row, const char* name)
{
    const int index = row.indexOf(name);
    if (index < 0)
        throw std::runtime_error(std::string("missing field ") + name);
    return row.value(index);
}

QString Text_Field(const QSqlRecord& row, const char* name)
{
    return Null_To_Empty(Field(row, name));
}

// A flag that holds null cannot be read as True or False: the load fails.
bool Flag_Field(const QSqlRecord& row, const char* name)
{
    const QVariant value = Field(row, name);
    if (Is_Null(value))
        throw std::runtime_error(std::string("null flag ") + name);
    // Any non-zero value reads as true, e.g. both -1 and 1 give true.
    return value.toLongLong() != 0;
}

// Reset returns the settings to a default-built Program_Settings: every text empty and every flag
// off.
struct Loaded_Settings {
    Program_Settings settings;
    // A new start has no settings loaded; nobody is told.
    void Reset() { settings = Program_Settings(); }
};

Program_Settings& Loaded()
{
    // Current_Settings, Replace_Settings and Update_Settings all reach the settings through here.
    return Owned_State<Loaded_Settings>().settings;
}

} // namespace

const Program_Settings& Current_Settings()
{
    return Loaded();
}

void Replace_Settings(const Program_Settings& Settings)
{
    // Stored before the signal, so a slot that reads Current_Settings sees the new values.
    Loaded() = Settings;
    Q_EMIT Settings_Changes().Settings_Changed();
}

void Update_Settings(const std::function<void(Program_Settings& Settings)>& Change)
{
    // Change works on a copy: if it throws, Replace_Settings is not reached, so the settings stay
    // unchanged and no signal is sent.
    Program_Settings changed = Loaded();
    Change(changed);
    Replace_Settings(changed);
}

Settings_Notifier& Settings_Changes()
{
    // A function-local static, built on the first call and shared by every caller.
    static Settings_Notifier notifier;
    return notifier;
}

bool Load_Settings()
{
    try {
        Database db = Open_Database();
        // With several rows, the one with the lowest rowid is used; an empty record means there is
        // no row at all.
        const QSqlRecord row = db.Select_First("SELECT * FROM Settings ORDER BY rowid LIMIT 1");
        if (row.isEmpty())
            throw std::runtime_error("no settings row");

        // Read whole before it is swapped in, so a failed load changes nothing.
        Program_Settings s;
        s.Backup_Dir = Text_Field(row, "Backup_Dir");
        s.Furrowline_Password = Text_Field(row, "Furrowline_Password");
        s.Admin_Password = Text_Field(row, "Admin_Password");
        // A null address keeps the address of the previous load.
        const QVariant cc_address = Field(row, "Cc_Address");
        // Current_Settings still holds the previous load here, because s is only swapped in below;
        // on the first load that is the empty default.
        s.Cc_Address = Is_Null(cc_address) ? Current_Settings().Cc_Address : cc_address.toString();
        s.Enabled_Cc_Redirection = Flag_Field(row, "Enabled_Cc_Redirection");
        s.SMTP_Server = Text_Field(row, "SMTP_Server");
        s.DefaultEmailName = Text_Field(row, "DefaultEmailName");
        s.DefaultEmailAddress = Text_Field(row, "DefaultEmailAddress");
        s.DefaultContactName = Text_Field(row, "DefaultContactName");
        s.Automatically_Send_Emails = Flag_Field(row, "Automatically_Send_Emails");
        s.AutoSend_Birthdate_Emails = Flag_Field(row, "AutoSend_Birthdate_Emails");
        s.Confirm_Email_Deletes = Flag_Field(row, "Confirm_Email_Deletes");
        s.Auto_Check_Emails = Flag_Field(row, "Auto_Check_Emails");
        s.Delete_Remote_Email = Flag_Field(row, "Delete_Remote_Email");
        s.Check_For_Junk_Emails = Flag_Field(row, "Check_For_Junk_Emails");
        s.Check_For_Bad_Names = Flag_Field(row, "Check_For_Bad_Names");
        s.Translate_Product_Aliases = Flag_Field(row, "Translate_Product_Aliases");
        Replace_Settings(s);
        return true;
    } catch (const std::exception&) {
        Message_Box("Your system is missing Microsoft's Data Access Libraries.", vbOKOnly);
        return false;
    }
}
