/*
 * An editable drop-down of one lookup table column's values, followed by two command entries: one
 * adds a value, one deletes. Each user edit goes through Take_Value, which may run a command and
 * then emits Value_Edited with the text kept. If a command leaves a command text or nothing
 * showing, the text shown before it comes back. Add_Value asks for a new value, checks the table
 * for it, inserts it and selects it. Show_Value is how the program sets the text: it records the
 * value to fall back to and emits nothing.
 */
#include "widgets/Lookup_Combo.h"

#include <QLineEdit>

#include "core/Data_Access.h"
#include "platform/Dialogs.h"
#include "widgets/Named_Controls.h"

Lookup_Combo::Lookup_Combo(const char* name, Lookup lookup, QWidget* parent)
    : QComboBox(parent)
    , lookup_(std::move(lookup))
{
    setObjectName(QString::fromLatin1(name));
    Set_Up_Choice_Box(this, true);
    // Typing and choosing an entry; text put in by the program is no edit.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Take_Value(lookup_.commands_when_typed); });
    // A chosen entry always runs its command.
    connect(this, &QComboBox::activated, this, [this] { Take_Value(true); });
}

void Lookup_Combo::Set_Delete_Command(std::function<void()> command)
{
    delete_command_ = std::move(command);
}

void Lookup_Combo::Set_Values(const QStringList& values)
{
    // The commands also with an empty table: else its first value could never be added.
    Refill_Choices(this, values + QStringList{lookup_.add_entry, lookup_.delete_entry});
}

void Lookup_Combo::Show_Value(const QString& text)
{
    setEditText(text);
    // The text a later command falls back to.
    previous_ = currentText();
}

bool Lookup_Combo::Is_Command(const QString& text) const
{
    return text == lookup_.add_entry || text == lookup_.delete_entry;
}

void Lookup_Combo::Take_Value(bool run_commands)
{
    const QString text = currentText();
    // For example, with "Smith" shown, the user picks the add entry and cancels the prompt; the
    // add entry's text is then showing, so "Smith" is put back and emitted.
    if (run_commands && Is_Command(text)) {
        if (text == lookup_.add_entry)
            Add_Value();
        else if (delete_command_)
            delete_command_();
        const QString now = currentText();
        if (Is_Command(now) || now.isEmpty())
            setEditText(previous_);
    }
    previous_ = currentText();
    Q_EMIT Value_Edited(previous_);
}

void Lookup_Combo::Add_Value()
{
    bool ok = false;
    const QString answer = Input_Box(lookup_.add_prompt, lookup_.add_title, "", &ok);
    // This check comes before the OK and empty checks, so such an answer is refused with its
    // message and never reaches the database.
    if (!lookup_.refused_text.isEmpty() && answer.contains(lookup_.refused_text)) {
        Message_Box(lookup_.refused_message, vbOKOnly, lookup_.add_title);
        return;
    }
    if (!ok || answer.isEmpty())
        return;
    try {
        Database db = Open_Database();
        // The table's text comparison ignores letter case, as the lookups always have.
        const bool exists = db.Scalar("SELECT COUNT(*) FROM " + lookup_.table + " WHERE " + lookup_.column
                                          + " = ?",
                                      {answer})
                                .toLongLong()
                            > 0;
        if (exists) {
            Message_Box(lookup_.duplicate_message, vbOKOnly, lookup_.add_title);
        } else {
            db.Insert("INSERT INTO " + lookup_.table + " (" + lookup_.column + ") VALUES (?)", {answer});
            // Before the command entries.
            int at = count();
            while (at > 0 && Is_Command(itemText(at - 1)))
                --at;
            insertItem(at, answer);
        }
        // This runs after both branches, so an existing value is also selected if it is listed in
        // the same case. Otherwise the selection stays, and Take_Value falls back to the previous
        // text.
        const int index = findText(answer, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            setCurrentIndex(index);
    } catch (const Program_Error& e) {
        // Errors from opening, counting or inserting end here, and the entries are left as they
        // were.
        Message_Box("Error on adding to the list: " + e.Description(), vbOKOnly, lookup_.add_title);
    }
}
