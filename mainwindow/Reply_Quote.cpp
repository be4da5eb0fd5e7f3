/*
 * Puts two blank lines before the message and "> " before each of its lines.
 */
#include "mainwindow/Reply_Quote.h"

QString Reply_Quote(const QString& Message)
{
    QString quoted = "\r\n\r\n> " + Message;
    quoted.replace("\n", "\n> ");
    return quoted;
}
