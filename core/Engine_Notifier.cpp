#include "core/Engine_Notifier.h"

Engine_Notifier& Engine_Notices()
{
    // Made at first use and kept for the program's life: the window connects
    // to it and goes, the notifier stays.
    static Engine_Notifier* const notifier = new Engine_Notifier;
    return *notifier;
}
