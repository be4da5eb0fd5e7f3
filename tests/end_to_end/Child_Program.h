#pragma once

// What each child program of the kill tests does first: it works in the
// program folder named by its first argument and says its message boxes on
// stderr. Returns the count of messages said.

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/GlobalVariables.h"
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
    return said;
}
