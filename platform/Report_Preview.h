#pragma once
// The preview of a printed report: a report builder hands its finished
// document here, as the sections its pages fall into (each a whole HTML
// document that begins a page). The widget library registers the print
// preview (print, or print to PDF) at start-up; tests capture the report
// instead.

#include <QString>
#include <QStringList>
#include <functional>

using Report_Preview_Handler = std::function<void(const QString& Title, const QStringList& Sections)>;

void Preview_Report(const QString& Title, const QStringList& Sections);

// Test seam: a handler replaces the preview; an empty handler restores it.
void Set_Report_Preview_Handler(Report_Preview_Handler handler);
// The preview window, registered by the widget library.
void Register_Report_Preview_Window(Report_Preview_Handler window);
