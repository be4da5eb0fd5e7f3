#pragma once
// What the engine may still touch of the main window: its lists and its
// status bar (what it changed it announces through Engine_Notices() instead).
// The main window implements this and registers itself at start-up; with none
// registered (no window, as in engine tests) nothing is shown and every call
// is harmless.

#include <QString>

#include "List_Row.h"

class Main_Window_Lists {
public:
    virtual ~Main_Window_Lists() = default;

    // Adds a row at the end (or at its sorted place while the list is sorted).
    // A key the list already holds is refused: returns false, adds nothing.
    virtual bool Add_List_Row(Main_List list, const List_Row& row) = 0;
    // Removes the row with the key; returns its 1-based position, 0 when none.
    virtual int Remove_List_Row(Main_List list, const QString& key) = 0;
    // Selects the row at a 1-based position (clamped to the list); 0 rows: nothing.
    virtual void Select_List_Row(Main_List list, int position) = 0;
    virtual int List_Row_Count(Main_List list) const = 0;
    virtual QString List_Row_Key(Main_List list, int position) const = 0;

    // Status bar panels, 1-based.
    virtual void Set_Status_Panel(int panel, const QString& text) = 0;
    virtual void Set_Status_Panel_Visible(int panel, bool visible) = 0;

    // Refills the contact list for the current group.
    virtual void Refresh_Contact_List() = 0;
};

// The registered main window, or a stand-in that shows nothing.
Main_Window_Lists& Main_Window();
void Register_Main_Window(Main_Window_Lists* window);
bool Main_Window_Registered();
