/*
 * Sends each dialog request down one path: a test handler installed through a Set_*_Handler
 * function wins, otherwise the window given to Register_Dialog_Windows, otherwise the text is
 * logged and the box's way out is taken. The three handlers and the registered windows live in
 * file-scope variables that the setters replace. Message_Box holds back a box with OK alone while
 * a transaction of this thread is open and reruns it through After_Transactions. Questions, input
 * boxes and file dialogs instead take their way out when Program_Ending or
 * Transaction_Refuses_Wait report true.
 */
#include "platform/Dialogs.h"

#include <QDebug>

#include "platform/Clock.h"
#include "platform/Database.h"

const char* const Program_Title = "Brackenlead for Windows";

namespace {

// An empty handler here falls through to the matching member of windows.
Message_Box_Handler message_box_handler;
Input_Box_Handler input_box_handler;
File_Dialog_Handler file_dialog_handler;
Dialog_Windows windows;

// The answer of the frame's close box: Cancel, No or OK.
int Way_Out(int style)
{
    // For example, vbYesNo gives {vbYes, vbNo}, so closing the frame answers vbNo; a style with OK
    // alone answers vbOK.
    return Message_Box_Answers(style).last();
}

// If the program is ending, Transaction_Refuses_Wait reports true, or nothing is installed, the
// result is the empty text, which callers read as cancelled.
QString File_Dialog(File_Dialog_Kind kind, const QString& title, const QString& filter, const QString& start)
{
    if (Program_Ending() || Transaction_Refuses_Wait("A file dialog", true))
        return QString();
    if (file_dialog_handler)
        return file_dialog_handler(kind, title, filter, start);
    if (windows.file_dialog)
        return windows.file_dialog(kind, title, filter, start);
    return QString();
}

} // namespace

QList<int> Message_Box_Answers(int style)
{
    // Only the low four bits choose the buttons; icon values and default-button flags are masked
    // off. Values 6 to 15 fall to OK alone.
    switch (style & 0x0F) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int Default_Answer(int style)
{
    const QList<int> answers = Message_Box_Answers(style);
    // vbDefaultButton3 is tested first. For example, vbYesNoCancel | vbDefaultButton2 (259) gives
    // place 1, which is vbNo. vbDefaultButton3 on vbYesNo gives place 2, which is out of range, so
    // value() falls back to the first answer.
    const qsizetype place = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    return answers.value(place, answers.first());
}

int Message_Box(const QString& text, int style, const QString& title)
{
    // What the user did while a box waits would join an open transaction and
    // go if it is rolled back: a box that only tells is shown once it has
    // ended. A question needs its answer now; none is asked inside one.
    if (Message_Box_Answers(style).size() == 1 && Database::Transaction_Open_Here()) {
        // Captured by value; the deferred call goes back through Message_Box, so it meets every
        // check again once the transaction has ended.
        Database::After_Transactions([text, style, title] { Message_Box(text, style, title); });
        return vbOK;
    }
    if (Transaction_Refuses_Wait("A question", true))
        return Way_Out(style);
    // After Exit no window is left to show a box over, and nobody to answer it.
    if (Program_Ending()) {
        qWarning().noquote() << (title.isEmpty() ? QString(Program_Title) : title) << ":" << text;
        return Way_Out(style);
    }
    if (message_box_handler)
        return message_box_handler(text, style, title);
    if (windows.message_box)
        return windows.message_box(text, style, title);
    // Nothing is there to show it, so the box is answered as if it had been closed by its frame.
    qWarning().noquote() << (title.isEmpty() ? QString(Program_Title) : title) << ":" << text;
    return Way_Out(style);
}

QString Input_Box(const QString& prompt, const QString& title, const QString& default_text, bool* ok)
{
    // accepted stays false on every path that shows nothing, so *ok is false and the empty text
    // comes back.
    bool accepted = false;
    QString answer;
    if (Program_Ending() || Transaction_Refuses_Wait("Input_Box", true))
        accepted = false;
    else if (input_box_handler)
        answer = input_box_handler(prompt, title, default_text, &accepted);
    else if (windows.input_box)
        answer = windows.input_box(prompt, title, default_text, &accepted);
    if (ok)
        *ok = accepted;
    // Text typed into a cancelled box is dropped.
    return accepted ? answer : QString("");
}

QString Open_File_Dialog(const QString& title, const QString& filter, const QString& folder)
{
    return File_Dialog(File_Dialog_Kind::Open, title, filter, folder);
}

QString Save_File_Dialog(const QString& title, const QString& filter, const QString& file_name)
{
    return File_Dialog(File_Dialog_Kind::Save, title, filter, file_name);
}

QString Open_Or_New_File_Dialog(const QString& title, const QString& filter, const QString& folder)
{
    return File_Dialog(File_Dialog_Kind::Open_Or_New, title, filter, folder);
}

void Set_Message_Box_Handler(Message_Box_Handler handler)
{
    message_box_handler = std::move(handler);
}

void Set_Input_Box_Handler(Input_Box_Handler handler)
{
    input_box_handler = std::move(handler);
}

void Set_File_Dialog_Handler(File_Dialog_Handler handler)
{
    file_dialog_handler = std::move(handler);
}

void Register_Dialog_Windows(Dialog_Windows registered)
{
    windows = std::move(registered);
}
