#pragma once
// Work under way in a window. The handler of an event (a click, a key, a menu
// entry, a timer or a queued call of one of its widgets) is its window's work
// until it returns, also while it waits with the events handled. Such a
// window is never destroyed meanwhile: a deletion asked for while its work
// runs is carried out once the work has ended, and the user's close of a
// window that goes when it closes waits for the same moment, its title saying
// so. The application object delivers every event through here.

#include <functional>

class QEvent;
class QObject;

// Follows the program's waits, so that a close while a window's work waits
// is known as the user's (the application object calls it).
void Follow_Window_Work();

// Delivers event to receiver (deliver does it) as the work of the receiver's window.
bool Deliver_As_Window_Work(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

// While one lives, a window with work under way closes when asked, as Exit
// closes them all; it goes once its work has ended.
class Busy_Windows_May_Close {
public:
    Busy_Windows_May_Close();
    ~Busy_Windows_May_Close();
    Busy_Windows_May_Close(const Busy_Windows_May_Close&) = delete;
    Busy_Windows_May_Close& operator=(const Busy_Windows_May_Close&) = delete;
};

// What the title of a window says while its close waits.
extern const char* const Closing_After_Work_Text;
