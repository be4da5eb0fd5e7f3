#pragma once
// The program's application object. Whatever an event's handler throws (a
// database locked by another program, a file that went away) is said in a
// message box, "Error on " + the control + ": " + the description, and the
// program goes on: nothing thrown ever reaches the event loop, where it would
// end the program and lose the unsaved work of every window. Handlers say
// their own failures first; this is the last guard. Every event is handled
// as its window's work (Window_Work.h), so no window goes while its work runs.

#include <QApplication>

class Guarded_Application : public QApplication {
    Q_OBJECT
public:
    Guarded_Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
