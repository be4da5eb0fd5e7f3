/*
 * Carries a description as a std::runtime_error; Error_Description reads it back exactly for a
 * Program_Error, else reads what() as local 8-bit text.
 */
#include "platform/Program_Error.h"

Program_Error::Program_Error(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

QString Program_Error::Description() const
{
    return QString::fromStdString(what());
}

QString Error_Description(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const Program_Error*>(&error))
        return known->Description();
    return QString::fromLocal8Bit(error.what());
}
