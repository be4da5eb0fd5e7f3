/*
 * Holds the process-wide hooks through which the engine reaches the window and platform services:
 * the registered main window, and callbacks that start the SMTP sender, delete mail-store
 * messages, restore the mouse pointer and show work notes. Each setter stores a std::function, and
 * each caller copies it and runs it only when one is set, so an unset hook does nothing.
 * Main_Window falls back to a window that ignores every call. Mail_Store_Delete_Hold counts holds
 * per message id while deletes run, and Mail_Store_Delete_Held reports whether any hold is open.
 */
#include "core/Engine_Hooks.h"

#include <QHash>

#include "core/Main_Window_Lists.h"
#include "core/Process_State.h"
#include "core/Shared_Routines.h"
#include "core/Workflow_Run.h"

namespace {

// Answers every window call with nothing, so engine code runs the same when no window is
// registered.
class No_Window : public Main_Window_Lists {
public:
    void Set_Status_Panel(int, const QString&) override {}
    void Set_Status_Panel_Visible(int, bool) override {}
    void Refresh_Contact_List() override {}
};

struct Engine_Hooks {
    // Held while the window lives (it registers and unregisters itself).
    Main_Window_Lists* main_window = nullptr;
    std::function<void()> smtp_sender_starter;
    std::function<void(const QString&)> mail_store_deleter;
    std::function<void()> mouse_pointer_restorer;
    std::function<void(const QString&)> work_note_shower;
    // Message ids held by the deletes under way, each with the number of holds.
    QHash<QString, int> deleting;

    // Clears the holds and callbacks but not main_window, which the window registers and
    // unregisters itself.
    void Reset()
    {
        deleting.clear();
        work_note_shower = {};
        smtp_sender_starter = {};
        mail_store_deleter = {};
        mouse_pointer_restorer = {};
    }
};

Engine_Hooks& Hooks()
{
    return Owned_State<Engine_Hooks>();
}

} // namespace

Main_Window_Lists& Main_Window()
{
    static No_Window no_window;
    return Hooks().main_window ? *Hooks().main_window : no_window;
}

void Register_Main_Window(Main_Window_Lists* window)
{
    Hooks().main_window = window;
}

bool Main_Window_Registered()
{
    return Hooks().main_window != nullptr;
}

void Set_Smtp_Sender_Starter(std::function<void()> starter)
{
    Hooks().smtp_sender_starter = std::move(starter);
}

bool Start_Smtp_Sender_Hook()
{
    // A copy: the starter may replace the hook while it runs.
    const std::function<void()> starter = Hooks().smtp_sender_starter;
    if (!starter)
        return false;
    starter();
    return true;
}

void Delete_Mapi_Message(const QString& Message_ID)
{
    // Copied for the same reason as the SMTP starter: the deleter may replace the hook while it
    // runs.
    const std::function<void(const QString&)> deleter = Hooks().mail_store_deleter;
    if (deleter)
        deleter(Message_ID);
}

void Set_Mapi_Message_Deleter(std::function<void(const QString& Message_ID)> deleter)
{
    Hooks().mail_store_deleter = std::move(deleter);
}

Mail_Store_Delete_Hold::~Mail_Store_Delete_Hold()
{
    QHash<QString, int>& deleting = Hooks().deleting;
    for (const QString& id : std::as_const(held_)) {
        const auto found = deleting.find(id);
        // Each Add counts once; the id leaves the table when its count reaches zero, so two
        // overlapping deletes of one message keep it held until the second hold ends.
        if (found != deleting.end() && --found.value() <= 0)
            deleting.erase(found);
    }
}

void Mail_Store_Delete_Hold::Add(const QString& Message_ID)
{
    // An empty id names no stored message.
    if (Message_ID.isEmpty())
        return;
    ++Hooks().deleting[Message_ID];
    held_ << Message_ID;
}

bool Mail_Store_Delete_Held(const QString& Message_ID)
{
    return Hooks().deleting.contains(Message_ID);
}

void Restore_Mouse_Pointer()
{
    const std::function<void()> restorer = Hooks().mouse_pointer_restorer;
    if (restorer)
        restorer();
}

void Set_Mouse_Pointer_Restorer(std::function<void()> restorer)
{
    Hooks().mouse_pointer_restorer = std::move(restorer);
}

void Show_Work_Note(const QString& text)
{
    const std::function<void(const QString&)> shower = Hooks().work_note_shower;
    if (shower)
        shower(text);
}

void Set_Work_Note_Shower(std::function<void(const QString& text)> shower)
{
    Hooks().work_note_shower = std::move(shower);
}
