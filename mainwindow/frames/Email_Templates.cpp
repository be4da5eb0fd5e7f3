/*
 * Reads e-mail templates from the emailformats table by their FormatID name and fills combo
 * pickers with those names. Read_Chosen_Template turns a picker's text into a template and
 * refreshes the picker when that name has gone. Merge_Template fills the template's text from a
 * contact row read by Read_Contact.
 */
#include "mainwindow/frames/Email_Templates.h"

#include <QComboBox>

#include "core/Data_Access.h"
#include "core/Merge.h"
#include "platform/Dialogs.h"

QStringList Email_Template_Names()
{
    QStringList names;
    // There is no DISTINCT, so a FormatID stored on several rows is listed once for each row.
    for (const QSqlRecord& row : Open_Database().Select("SELECT FormatID FROM emailformats ORDER BY FormatID"))
        names << Db_Text(row, "FormatID");
    return names;
}

Email_Template Read_Email_Template(const QString& Name)
{
    // When several rows share the name, the lowest ID wins.
    const QSqlRecord row = Open_Database().Select_First(
        "SELECT EmailSubject, EmailMessage FROM emailformats WHERE FormatID = ? ORDER BY ID LIMIT 1", {Name});
    if (row.isEmpty())
        return {};
    return {true, Db_Text(row, "EmailSubject"), Db_Text(row, "EmailMessage")};
}

void Fill_Template_Picker(QComboBox* Picker)
{
    Picker->clear();
    Picker->addItems(Email_Template_Names());
    // Index -1 leaves the picker blank, so nothing counts as chosen until the user picks.
    Picker->setCurrentIndex(-1);
}

bool Read_Chosen_Template(QComboBox* Picker, Email_Template* Chosen)
{
    const QString name = Picker->currentText();
    if (name.isEmpty())
        return false;
    *Chosen = Read_Email_Template(name);
    if (Chosen->Found)
        return true;
    // Deleted in the planning window while the picker still listed it.
    Message_Box("The template \"" + name + "\" no longer exists.");
    // Refilling also clears the choice, so the vanished name cannot be chosen again.
    Fill_Template_Picker(Picker);
    return false;
}

QSqlRecord Read_Contact(qint64 ID)
{
    return Open_Database().Select_First("SELECT * FROM Contacts WHERE ID = ?", {ID});
}

QString Merge_Template(const QString& Text, const QSqlRecord& Contact, const QVariant& First_Name,
                       const QVariant& Last_Name)
{
    const auto v = [&Contact](const char* field) { return Contact.value(field); };
    // Stored as text; the merge writes a date in the system's general date form.
    QVariant received = v("Contact_Received_Date");
    // Only a date that parses as valid replaces the stored text. Otherwise the text is merged as
    // it is.
    if (const QDateTime date = Db_To_Date(received); date.isValid())
        received = date;
    // One pass with both kinds of tokens: a contact's value that looks like a
    // vehicle token stays as it is.
    return Merge_Tokens(
        Text, Contact_Merge_Fields(First_Name, Last_Name, v("Address"), v("City"), v("State"), v("Zipcode"),
                                   v("Company"), v("Product"), v("Import_Source"), v("Homephone"), v("Workphone"),
                                   v("Cellphone"), received, v("Email"), v("Notes"), v("Options"))
                  + Vehicle_Merge_Fields(v("Product"), v("Year"), v("Make"), v("Model"), v("Number_Of_Cylinders"),
                                         QString(""), v("Transmission"), v("Size_Of_Engine"), QString(""),
                                         v("Number_Of_Doors"), v("Exterior_Color"), v("Interior_Color"),
                                         v("Options")));
}
