/*
 * Constructs an editor page, recording when the window stores its edits.
 */
#include "planning/pages/Editor_Page.h"

Editor_Page::Editor_Page(Stored_On when, QWidget* parent)
    : QWidget(parent)
    , stored_on(when)
{
}
