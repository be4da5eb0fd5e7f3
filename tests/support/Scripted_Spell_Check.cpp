/*
 * Stands in for the spell checker while it lives: every text is recorded, then returned unchanged
 * when cancel is set, or with each key of changes replaced by its value wherever it stands as a
 * whole word.
 */
#include "tests/support/Scripted_Spell_Check.h"

#include <QRegularExpression>

#include "platform/Spell_Check.h"

Scripted_Spell_Check::Scripted_Spell_Check()
{
    Set_Spell_Check_Handler([this](const QString& text) {
        checked_texts << text;
        if (cancel)
            return text;
        QString corrected = text;
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            // The key is escaped so its characters match literally, and the Unicode option lets \b
            // treat accented letters as word characters.
            const QRegularExpression word("\\b" + QRegularExpression::escape(it.key()) + "\\b",
                                          QRegularExpression::UseUnicodePropertiesOption);
            corrected.replace(word, it.value());
        }
        return corrected;
    });
}

Scripted_Spell_Check::~Scripted_Spell_Check()
{
    Set_Spell_Check_Handler({});
}
