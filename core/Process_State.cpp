/*
 * Returns the process to its starting state: it clears the shared global flags, then calls each
 * reset function registered through Register_State_Reset, in registration order.
 */
#include "core/Process_State.h"

#include <vector>

#include "core/GlobalVariables.h"
#include "platform/Clock.h"

namespace {

std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

void Reset_Global_Variables()
{
    namespace G = GlobalVariables;
    G::Program_Folder.clear();
    G::Database_Path.clear();
    G::Password_Dialog_Answered = false;
    G::Block_Delete_Permitted = false;
    G::Delete_Dialog_Closed = false;
    G::Message_Center_Running = false;
    G::Unmatched_List_Loaded = false;
    G::Outbox_List_Loaded = false;
    G::ToDo_List_Loaded = false;
    Set_Program_Ending(false);
    Set_Wait_Observer({});
}

} // namespace

// Returns true so the call can initialise a static at namespace scope.
bool Register_State_Reset(void (*reset)())
{
    Resets().push_back(reset);
    return true;
}

void Reset_Process_State()
{
    Reset_Global_Variables();
    // By index: a reset may make an object of its own at first use.
    for (size_t i = 0; i < Resets().size(); ++i)
        Resets()[i]();
}
