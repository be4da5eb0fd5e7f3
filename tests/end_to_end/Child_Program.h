#pragma once

// What each child program of the kill tests does first: it works in the
// program folder named by its first argument, which it holds as the program
// does (ending with 3 when a running copy holds it), and says its message
// boxes on stderr. Returns the count of messages said.

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "core/GlobalVariables.h"
#include "core/Program_Folder_Lock.h"
#include "platform/Dialogs.h"

inline const int& Start_Child_Program(const QCoreApplication& app)
{
    const QString folder = QDir(app.arguments().value(1)).absolutePath() + "/";
    GlobalVariables::Program_Folder = folder;
    GlobalVariables::Database_Path = folder + "data2000.mdb";
    static int said = 0;
    Set_Message_Box_Handler([](const QString& text, int, const QString&) {
        fprintf(stderr, "%s\n", qPrintable(text));
        ++said;
        return int(vbOK);
    });
    if (!Hold_Program_Folder(folder))
        std::exit(3);
    return said;
}
