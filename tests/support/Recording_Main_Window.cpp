/*
 * Registers itself as the main window for its lifetime and follows the engine's notices, keeping
 * each list's rows in a hash keyed by the list's number. Notices that add or remove rows go
 * through Add_List_Row and Remove_List_Row, the same calls a test can make directly. Status panel
 * texts are kept both as the last text and as a full history. The connections use context_ as
 * receiver, so they end with the window.
 */
#include "tests/support/Recording_Main_Window.h"

#include "core/Engine_Notifier.h"

Recording_Main_Window::Recording_Main_Window()
{
    Register_Main_Window(this);
    Engine_Notifier& notices = Engine_Notices();
    // Each factory returns a slot bound to one list, so every signal feeds its own list through
    // the same add or remove path.
    const auto add_to = [this](Main_List list) { return [this, list](const List_Row& row) { Add_List_Row(list, row); }; };
    const auto remove_from = [this](Main_List list) {
        return [this, list](const QString& key) { Remove_List_Row(list, key); };
    };
    QObject::connect(&notices, &Engine_Notifier::Contact_Added, &context_, add_to(Main_List::Contacts));
    QObject::connect(&notices, &Engine_Notifier::Unmatched_Added, &context_, add_to(Main_List::Unmatched));
    QObject::connect(&notices, &Engine_Notifier::Unmatched_Gone, &context_, remove_from(Main_List::Unmatched));
    QObject::connect(&notices, &Engine_Notifier::ToDo_Added, &context_, add_to(Main_List::ToDo));
    QObject::connect(&notices, &Engine_Notifier::ToDo_Gone, &context_, remove_from(Main_List::ToDo));
    QObject::connect(&notices, &Engine_Notifier::Outbox_Row_Added, &context_, add_to(Main_List::Outbox));
    QObject::connect(&notices, &Engine_Notifier::Outbox_Row_Gone, &context_, remove_from(Main_List::Outbox));
    // A gone outbox entry is only logged by ID; no list row is touched.
    QObject::connect(&notices, &Engine_Notifier::Outbox_Entry_Gone, &context_,
                     [this](qint64 id) { gone_outbox_entries << id; });
}

Recording_Main_Window::~Recording_Main_Window()
{
    // Clears the registration so nothing is left pointing at a destroyed window.
    Register_Main_Window(nullptr);
}

bool Recording_Main_Window::Add_List_Row(Main_List list, const List_Row& row)
{
    // A key the list already holds is refused and the list stays unchanged, which keeps keys
    // unique within a list.
    if (Row(list, row.key))
        return false;
    rows_[int(list)] << row;
    return true;
}

int Recording_Main_Window::Remove_List_Row(Main_List list, const QString& key)
{
    QList<List_Row>& rows = rows_[int(list)];
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key == key) {
            rows.removeAt(i);
            // The position is 1-based: removing the first row returns 1, and a key not found
            // returns 0.
            return i + 1;
        }
    }
    return 0;
}

int Recording_Main_Window::List_Row_Count(Main_List list) const
{
    // value() on a list never written to gives an empty list, so 0, without adding an entry.
    return int(rows_.value(int(list)).size());
}

QString Recording_Main_Window::List_Row_Key(Main_List list, int position) const
{
    const QList<List_Row> rows = rows_.value(int(list));
    // A position outside 1 to the row count, such as 0, gives an empty string.
    return position >= 1 && position <= rows.size() ? rows.at(position - 1).key : QString();
}

void Recording_Main_Window::Set_Status_Panel(int panel, const QString& text)
{
    panels[panel] = text;
    // Repeats are kept: the same text shown twice appears twice.
    panel_history[panel] << text;
}

void Recording_Main_Window::Set_Status_Panel_Visible(int panel, bool visible)
{
    panel_visible[panel] = visible;
}

// Does nothing here; Recording_Window overrides it to count the refreshes.
void Recording_Main_Window::Refresh_Contact_List()
{
}

QList<List_Row> Recording_Main_Window::Rows(Main_List list) const
{
    return rows_.value(int(list));
}

// The pointer points into rows_ and stays valid only until that list changes.
const List_Row* Recording_Main_Window::Row(Main_List list, const QString& key) const
{
    // constFind does not create an entry for a list never written to.
    const auto it = rows_.constFind(int(list));
    if (it == rows_.constEnd())
        return nullptr;
    for (const List_Row& row : *it) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}
