#pragma once
// What the engine may still touch of the main window: its status bar and the
// contact list's refill (what it changed it announces through
// Engine_Notices() instead).
// The main window implements this and registers itself at start-up; with none
// registered (no window, as in engine tests) nothing is shown and every call
// is harmless.

#include <QString>

#include "core/List_Row.h"

class Main_Window_Lists {
public:
    virtual ~Main_Window_Lists() = default;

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
